// A stand-in for the QL floppy tool "flopkit", for the driver tests.
//
//   flopkit -v                       the version line
//   flopkit IMAGE -d                 the listing: three header lines, then one
//                                    fixed-column line per entry
//   flopkit IMAGE -i                 a few lines of information
//   flopkit IMAGE QLNAME             the file's bytes
//   flopkit IMAGE -W HOST=QLNAME     writes a host file under a QL name
//   flopkit IMAGE -l -W HOST         writes under a name of our choosing,
//                                    printing the bytes written so far
//   flopkit IMAGE -M QLNAME          makes a directory
//   flopkit IMAGE -r QLNAME          deletes a file or an empty directory
//   flopkit IMAGE -fdd LABEL         formats 720 KB (-fhd: 1440 KB)
//
// An image's whole state is kept in the image file, in a format of our own
// (see Load/Save), padded to the size of a real image so that a medium-size
// probe tells the density. Names are matched without regard to case, as on
// a QL; a directory holds the entries whose names begin with its name and
// "_". Exit codes: 1 usage, 2 no such entry, 3 directory not empty, 4 bad
// name or label, 5 not an image, 6 image not writable, 7 medium full,
// 8 exists already, 10 host file unreadable.
//
// Environment:
//   FLOPKIT_LOG        append "run" and then every argument, one per line
//                      ("arg X"), to this file
//   FLOPKIT_VERSION    the version line (default "flopkit (version 2.15)")
//   FLOPKIT_NO_VERSION "-v" prints nothing
//   FLOPKIT_FAIL_ON    a run whose option or QL name is this text exits
//                      with FLOPKIT_FAIL_CODE (default 9) and does nothing
//   FLOPKIT_LIST_STOP  "-d" stops after this many lines
//   FLOPKIT_DIR_FILE   "-d" prints this file's contents as they are
//   FLOPKIT_DATE       the date text of files written (17 characters)
//   FLOPKIT_HANG       after its output, the run waits this many seconds
//   FLOPKIT_PARTIAL    reading this QL name prints the first half of its
//                      bytes and exits with FLOPKIT_FAIL_CODE (default 9)
//   FLOPKIT_DIR_GATE   a FIFO: "-d" opens it for reading and reads it to its
//                      end before it lists, so that a test sees the reader
//                      wait and decides when the listing comes
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMagic[] = "FLOPKIT-DOUBLE";
const long kDdBytes = 737280;
const long kHdBytes = 1474560;

struct Entry {
    std::string name;
    bool dir = false;
    bool exec = false;
    std::string date;  // 17 characters; empty for a directory
    std::string data;
};

struct Image {
    char density = 'd';
    std::string label;
    std::vector<Entry> entries;  // in the order they were made
};

const char* Env(const char* name) {
    const char* v = getenv(name);
    return v && *v ? v : nullptr;
}

void Hang() {
    if (const char* s = Env("FLOPKIT_HANG")) sleep((unsigned)atoi(s));
}

[[noreturn]] void Exit(int code) {
    fflush(stdout);
    Hang();
    exit(code);
}

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (toupper((unsigned char)a[i]) != toupper((unsigned char)b[i])) return false;
    return true;
}

bool StartsWith(const std::string& name, const std::string& prefix) {
    return name.size() >= prefix.size() && SameName(name.substr(0, prefix.size()), prefix);
}

long Capacity(const Image& img) { return img.density == 'h' ? kHdBytes : kDdBytes; }

std::string Serialise(const Image& img) {
    std::string out = std::string(kMagic) + "\n";
    out += std::string("density ") + img.density + "\n";
    out += "label " + img.label + "\n";
    for (const Entry& e : img.entries) {
        if (e.dir) {
            out += "D " + e.name + "\n";
        } else {
            out += "F " + std::to_string(e.data.size()) + " " + (e.exec ? "1" : "0") + " " + e.date + " " + e.name +
                   "\n";
            out += e.data;
            out += "\n";
        }
    }
    out += ".\n";
    return out;
}

bool Load(const std::string& path, Image& img) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    size_t pos = 0;
    auto line = [&](std::string& out) {
        size_t nl = s.find('\n', pos);
        if (nl == std::string::npos) return false;
        out = s.substr(pos, nl - pos);
        pos = nl + 1;
        return true;
    };
    std::string l;
    if (!line(l) || l != kMagic) return false;
    if (!line(l) || l.compare(0, 8, "density ") != 0 || l.size() < 9) return false;
    img.density = l[8];
    if (!line(l) || l.compare(0, 6, "label ") != 0) return false;
    img.label = l.substr(6);
    while (line(l)) {
        if (l == ".") return true;
        Entry e;
        if (l.compare(0, 2, "D ") == 0) {
            e.dir = true;
            e.name = l.substr(2);
        } else if (l.compare(0, 2, "F ") == 0) {
            // "F size x dd/mm/yy hh:mm:ss name"
            char* end = nullptr;
            unsigned long size = strtoul(l.c_str() + 2, &end, 10);
            size_t at = (size_t)(end - l.c_str());
            if (l.size() < at + 3 + 18) return false;
            e.exec = l[at + 1] == '1';
            e.date = l.substr(at + 3, 17);
            e.name = l.substr(at + 3 + 18);
            if (pos + size + 1 > s.size()) return false;
            e.data = s.substr(pos, size);
            pos += size + 1;
        } else {
            return false;
        }
        img.entries.push_back(e);
    }
    return false;
}

int Save(const std::string& path, const Image& img) {
    std::string bytes = Serialise(img);
    long cap = Capacity(img);
    if ((long)bytes.size() > cap) return 7;
    bytes.resize((size_t)cap, '\0');
    FILE* f = fopen(path.c_str(), "r+b");
    if (!f) f = fopen(path.c_str(), "wb");
    if (!f) return 6;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fflush(f) == 0 && ok;
    ok = ftruncate(fileno(f), cap) == 0 && ok;
    fclose(f);
    return ok ? 0 : 6;
}

int Find(const Image& img, const std::string& name) {
    for (size_t i = 0; i < img.entries.size(); ++i)
        if (SameName(img.entries[i].name, name)) return (int)i;
    return -1;
}

// The directory holding an entry: the longest directory name that, with
// "_", begins the entry's name; -1 for the root.
int Parent(const Image& img, const std::string& name) {
    int best = -1;
    for (size_t i = 0; i < img.entries.size(); ++i) {
        const Entry& d = img.entries[i];
        if (!d.dir || d.name.size() + 1 >= name.size()) continue;
        if (StartsWith(name, d.name + "_") && (best < 0 || d.name.size() > img.entries[best].name.size()))
            best = (int)i;
    }
    return best;
}

std::vector<int> Children(const Image& img, int parent) {
    std::vector<int> out;
    for (size_t i = 0; i < img.entries.size(); ++i)
        if (Parent(img, img.entries[i].name) == parent) out.push_back((int)i);
    return out;
}

std::string Pad(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string RightNumber(long value, int width) {
    char buf[32];
    snprintf(buf, sizeof buf, "%*ld", width, value);
    return buf;
}

// Name 0-35; "(" in 36 for a directory, "E" for an executable file; a
// file's size in 37-44 and its date in 46-62; a directory's size in 42-49.
std::string EntryLine(const Image& img, int index) {
    const Entry& e = img.entries[index];
    std::string line = Pad(e.name, 36);
    if (e.dir) {
        line += "(     ";
        line += RightNumber(64L * (long)Children(img, index).size(), 8);
        line += ")";
    } else {
        line += e.exec ? "E" : " ";
        line += RightNumber((long)e.data.size(), 8);
        line += " " + e.date;
    }
    return line;
}

void ListLevel(const Image& img, int parent, std::vector<std::string>& lines) {
    for (int i : Children(img, parent)) {
        lines.push_back(EntryLine(img, i));
        if (img.entries[i].dir) ListLevel(img, i, lines);
    }
}

long UsedBytes(const Image& img) { return (long)Serialise(img).size(); }

void PrintLines(const std::vector<std::string>& lines) {
    long stop = -1;
    if (const char* s = Env("FLOPKIT_LIST_STOP")) stop = atol(s);
    long n = 0;
    for (const std::string& l : lines) {
        if (stop >= 0 && n >= stop) break;
        printf("%s\n", l.c_str());
        ++n;
    }
}

std::string Now() {
    if (const char* d = Env("FLOPKIT_DATE")) return Pad(std::string(d).substr(0, 17), 17);
    time_t t = time(nullptr);
    char buf[32];
    strftime(buf, sizeof buf, "%d/%m/%y %H:%M:%S", localtime(&t));
    return buf;
}

bool ValidName(const std::string& name) {
    return !name.empty() && name.size() <= 36 && name.find('\n') == std::string::npos;
}

bool ReadHost(const std::string& path, std::string& data) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    data = ss.str();
    return true;
}

bool IsHostFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Log(int argc, char** argv) {
    const char* path = Env("FLOPKIT_LOG");
    if (!path) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    fputs("run\n", f);
    for (int i = 1; i < argc; ++i) fprintf(f, "arg %s\n", argv[i]);
    fclose(f);
}

void FailIfAsked(const std::string& option, const std::string& name) {
    const char* on = Env("FLOPKIT_FAIL_ON");
    if (!on || (option != on && name != on)) return;
    const char* code = Env("FLOPKIT_FAIL_CODE");
    Exit(code ? atoi(code) : 9);
}

Image LoadOrExit(const std::string& device) {
    Image img;
    if (!Load(device, img)) {
        fprintf(stderr, "flopkit: %s: not a QL medium\n", device.c_str());
        Exit(5);
    }
    return img;
}

void NeedWritable(const std::string& device) {
    if (access(device.c_str(), W_OK) != 0) Exit(6);
}

int WriteFile(const std::string& device, const std::string& host, const std::string& qlName, bool progress) {
    Image img = LoadOrExit(device);
    NeedWritable(device);
    if (!ValidName(qlName)) return 4;
    std::string data;
    if (!ReadHost(host, data)) return 10;
    int at = Find(img, qlName);
    if (at >= 0 && img.entries[at].dir) return 8;
    Entry e;
    e.name = qlName;
    e.date = Now();
    e.data = data;
    if (at >= 0)
        img.entries[at] = e;
    else
        img.entries.push_back(e);
    if (progress) {
        for (size_t done = 512; done < data.size(); done += 512) printf("%zu bytes written\n", done);
        printf("%zu bytes written\n", data.size());
    }
    return Save(device, img);
}

// ---- additions for the drivers' tests (begin) ----

// A label's length as the tool counts it: characters of UTF-8 text.
size_t Utf8Chars(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A read that breaks off: half the bytes, then a failure.
void PartialIfAsked(const std::string& name, const std::string& data) {
    const char* on = Env("FLOPKIT_PARTIAL");
    if (!on || !SameName(name, on)) return;
    fwrite(data.data(), 1, data.size() / 2, stdout);
    const char* code = Env("FLOPKIT_FAIL_CODE");
    Exit(code ? atoi(code) : 9);
}

// ---- additions for the drivers' tests (end) ----

// ---- tamsel's progress variants: begin ----
// Used only when one of these is set; "-l -W" then prints its progress
// lines as asked and writes the file as usual:
//   FLOPKIT_PROGRESS       "hex" (0x...) or "oct" (0...) byte counts
//   FLOPKIT_PROGRESS_FILE  this file's contents instead of the usual lines
//   FLOPKIT_PROGRESS_STEP  bytes per progress line (default 512)
//   FLOPKIT_PAUSE_MS       a pause of this many ms before the first line and
//                          after each line
bool TamselProgressAsked() {
    return Env("FLOPKIT_PROGRESS") || Env("FLOPKIT_PROGRESS_FILE") || Env("FLOPKIT_PROGRESS_STEP") ||
           Env("FLOPKIT_PAUSE_MS");
}

void TamselPause() {
    if (const char* ms = Env("FLOPKIT_PAUSE_MS")) usleep((useconds_t)atol(ms) * 1000);
}

void TamselProgressLine(size_t done) {
    const char* style = Env("FLOPKIT_PROGRESS");
    if (style && strcmp(style, "hex") == 0)
        printf("0x%zx bytes written\n", done);
    else if (style && strcmp(style, "oct") == 0)
        printf("0%zo bytes written\n", done);
    else
        printf("%zu bytes written\n", done);
    fflush(stdout);
    TamselPause();
}

int TamselWrite(const std::string& device, const std::string& host) {
    std::string base = host.substr(host.find_last_of('/') == std::string::npos ? 0 : host.find_last_of('/') + 1);
    for (char& c : base)
        if (c == '.') c = '_';
    base = base.substr(0, 36);
    FailIfAsked("-W", base);
    TamselPause();
    if (const char* file = Env("FLOPKIT_PROGRESS_FILE")) {
        std::ifstream in(file, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            printf("%s\n", line.c_str());
            fflush(stdout);
            TamselPause();
        }
    } else {
        std::string data;
        if (ReadHost(host, data)) {
            size_t step = 512;
            if (const char* s = Env("FLOPKIT_PROGRESS_STEP")) step = (size_t)atol(s);
            if (step == 0) step = 512;
            for (size_t done = step; done < data.size(); done += step) TamselProgressLine(done);
            TamselProgressLine(data.size());
        }
    }
    return WriteFile(device, host, base, false);
}
// ---- tamsel's progress variants: end ----

// ---- tamsel's listing gate: begin ----
void PassDirGate() {
    const char* gate = Env("FLOPKIT_DIR_GATE");
    if (!gate) return;
    int fd = open(gate, O_RDONLY);
    if (fd < 0) return;
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
}
// ---- tamsel's listing gate: end ----

}  // namespace

int main(int argc, char** argv) {
    Log(argc, argv);
    if (argc == 2 && strcmp(argv[1], "-v") == 0) {
        if (!Env("FLOPKIT_NO_VERSION")) {
            const char* v = getenv("FLOPKIT_VERSION");
            printf("%s\n", v ? v : "flopkit (version 2.15)");
        }
        Exit(0);
    }
    if (argc < 3) Exit(1);
    std::string device = argv[1];
    std::string op = argv[2];

    if (op == "-d" && argc == 3) {
        FailIfAsked(op, "");
        PassDirGate();
        if (const char* raw = Env("FLOPKIT_DIR_FILE")) {
            std::ifstream in(raw, std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            fputs(ss.str().c_str(), stdout);
            Exit(0);
        }
        Image img = LoadOrExit(device);
        std::vector<std::string> lines;
        lines.push_back(img.label);
        long cap = Capacity(img);
        lines.push_back(RightNumber((cap - UsedBytes(img)) / 512, 0) + "/" + RightNumber(cap / 512, 0) + " sectors");
        lines.push_back("");
        ListLevel(img, -1, lines);
        PrintLines(lines);
        Exit(0);
    }
    if (op == "-i" && argc == 3) {
        FailIfAsked(op, "");
        Image img = LoadOrExit(device);
        long cap = Capacity(img);
        printf("Medium name : %s\n", img.label.c_str());
        printf("Density     : %s\n", img.density == 'h' ? "HD" : "DD");
        printf("Sectors     : %ld\n", cap / 512);
        printf("Free        : %ld\n", (cap - UsedBytes(img)) / 512);
        printf("Entries     : %zu\n", img.entries.size());
        Exit(0);
    }
    if (op == "-W" && argc == 4) {
        // HOST=QLNAME: the host part is the first stretch before a "=" that
        // names a host file, else the stretch before the first "=".
        std::string both = argv[3];
        size_t eq = both.find('=');
        if (eq == std::string::npos) Exit(1);
        for (size_t at = eq; at != std::string::npos; at = both.find('=', at + 1)) {
            if (IsHostFile(both.substr(0, at))) {
                eq = at;
                break;
            }
        }
        std::string qlName = both.substr(eq + 1);
        FailIfAsked(op, qlName);
        Exit(WriteFile(device, both.substr(0, eq), qlName, false));
    }
    // tamsel's progress variants
    if (op == "-l" && argc == 5 && strcmp(argv[3], "-W") == 0 && TamselProgressAsked()) Exit(TamselWrite(device, argv[4]));
    if (op == "-l" && argc == 5 && strcmp(argv[3], "-W") == 0) {
        std::string host = argv[4];
        std::string base = host.substr(host.find_last_of('/') == std::string::npos ? 0 : host.find_last_of('/') + 1);
        for (char& c : base)
            if (c == '.') c = '_';
        base = base.substr(0, 36);
        FailIfAsked("-W", base);
        Exit(WriteFile(device, host, base, true));
    }
    if (op == "-M" && argc == 4) {
        std::string name = argv[3];
        FailIfAsked(op, name);
        Image img = LoadOrExit(device);
        NeedWritable(device);
        if (!ValidName(name)) Exit(4);
        if (Find(img, name) >= 0) Exit(8);
        Entry e;
        e.name = name;
        e.dir = true;
        img.entries.push_back(e);
        Exit(Save(device, img));
    }
    if (op == "-r" && argc == 4) {
        std::string name = argv[3];
        FailIfAsked(op, name);
        Image img = LoadOrExit(device);
        NeedWritable(device);
        int at = Find(img, name);
        if (at < 0) Exit(2);
        if (img.entries[at].dir && !Children(img, at).empty()) Exit(3);
        img.entries.erase(img.entries.begin() + at);
        Exit(Save(device, img));
    }
    if ((op == "-fdd" || op == "-fhd") && argc == 4) {
        std::string label = argv[3];
        FailIfAsked("-f", label);
        if (Utf8Chars(label) > 10 || label.find('\n') != std::string::npos) Exit(4);
        if (access(device.c_str(), F_OK) == 0) NeedWritable(device);
        Image img;
        img.density = op[2];
        img.label = label;
        Exit(Save(device, img));
    }
    if (argc == 3) {
        FailIfAsked("", op);
        Image img = LoadOrExit(device);
        int at = Find(img, op);
        if (at < 0 || img.entries[at].dir) Exit(2);
        const std::string& data = img.entries[at].data;
        PartialIfAsked(op, data);
        fwrite(data.data(), 1, data.size(), stdout);
        Exit(0);
    }
    Exit(1);
}
