// Reading a child's output through the runner against a raw read() loop over
// the same output, in the same run: PipeReadFully in the 512-byte calls its
// callers make over 8 MB, and PipeGets over 20,000 lines of 80 characters.
// Prints the median and best times and the ratios ours / raw (target: 1.5
// or less).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "BenchKit.h"
#include "ChildPipe.h"

namespace {

const long long kBytes = 8LL << 20;
const int kLines = 20000;
const int kLineLength = 80;
const int kRounds = 25;

// The raw loop: blocking read() into a large buffer until the end of file.
// The runner keeps its own copy of the pipe's writing end; closed here, the
// end of file comes when the child ends, as the runner's own end does.
long long RawRead(ChildPipe* pipe, long long) {
    static char buffer[65536];
    close(pipe->outWrite);
    pipe->outWrite = -1;
    fcntl(pipe->outRead, F_SETFL, 0);  // the runner's end does not block
    long long total = 0;
    for (;;) {
        ssize_t n = read(pipe->outRead, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        total += n;
    }
    return total;
}

long long OursFully(ChildPipe* pipe) {
    char buffer[512];
    long long total = 0;
    int n;
    while ((n = PipeReadFully(buffer, 1, 512, pipe)) > 0) total += n;
    return total;
}

long long OursGets(ChildPipe* pipe) {
    char buffer[256];
    long long lines = 0;
    while (PipeGets(buffer, sizeof buffer, pipe)) ++lines;
    return lines;
}

// One timed run: from the start of the child to its last byte read.
double Run(const std::string& command, long long (*reader)(ChildPipe*, long long), long long arg, long long expect) {
    double start = Now();
    ChildPipe* pipe = PipeOpen(command.c_str(), "r", nullptr);
    if (!pipe) {
        fprintf(stderr, "cannot start %s\n", command.c_str());
        exit(1);
    }
    long long got = reader(pipe, arg);
    double took = Now() - start;
    PipeClose(pipe);
    if (got != expect) {
        fprintf(stderr, "%s: got %lld, expected %lld\n", command.c_str(), got, expect);
        exit(1);
    }
    return took;
}

double g_start = 0;  // median time of a child that writes nothing

void Compare(const char* what, const std::string& command, long long (*ours)(ChildPipe*, long long),
             long long oursExpect, long long rawBytes) {
    std::vector<double> a, b;
    for (int r = 0; r < kRounds; ++r) {
        // Alternate, so that both see the same state of the machine.
        a.push_back(Run(command, ours, 0, oursExpect));
        b.push_back(Run(command, RawRead, rawBytes, rawBytes));
    }
    double ma = Median(a), mb = Median(b);
    double fa = *std::min_element(a.begin(), a.end()), fb = *std::min_element(b.begin(), b.end());
    printf("%s\n  median: ours %7.3f ms  raw %7.3f ms  ratio %.2f  (without the start %.2f)\n", what, ma * 1e3,
           mb * 1e3, ma / mb, (ma - g_start) / (mb - g_start));
    printf("  best:   ours %7.3f ms  raw %7.3f ms  ratio %.2f\n", fa * 1e3, fb * 1e3, fa / fb);
}

}  // namespace

int main() {
    DoublesFirstOnPath();

    std::vector<double> starts;
    for (int r = 0; r < kRounds; ++r) starts.push_back(Run("childsim", [](ChildPipe* p, long long) { return OursFully(p); }, 0, 0));
    g_start = Median(starts);
    printf("median of %d runs each; starting a child that writes nothing: %.3f ms\n", kRounds, g_start * 1e3);
    Compare("PipeReadFully 512-byte calls, 8 MB", "childsim bytes " + std::to_string(kBytes),
            [](ChildPipe* p, long long) { return OursFully(p); }, kBytes, kBytes);
    Compare("PipeGets 20,000 lines of 80", "childsim lines " + std::to_string(kLines) + " " + std::to_string(kLineLength),
            [](ChildPipe* p, long long) { return OursGets(p); }, kLines, (long long)kLines * (kLineLength + 1));
    return 0;
}
