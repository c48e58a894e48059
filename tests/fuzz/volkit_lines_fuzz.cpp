// Feeds arbitrary bytes to the readers of the QXL.WIN tool's lines. The input
// is taken as one raw reply line (as the pipe reader hands it over: at most
// 511 bytes, cut at the first NUL) and as the date text of an "ls" line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ToolDate.h"
#include "VolkitLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string raw(reinterpret_cast<const char*>(data), size);
    raw = raw.substr(0, raw.find('\0')).substr(0, 511);
    if (IsEndOfReply(raw.c_str())) return 0;
    std::string line = CutReplyLine(raw);

    SourceEntry e = ReadLsLine(line);
    if (e.name.size() > 36) abort();
    if (e.mode != 0x4000 && e.mode != 0x8000 && e.mode != 0x8040) abort();
    if (e.mode == 0x4000 && e.date != -1) abort();
    if (e.size < -99999999 || e.size > 999999999) abort();  // nine columns

    ToolDateToTime(line);
    ReadToolVersion(line);
    std::string text;
    int number = 0;
    ReadInfoFile(line, text);
    ReadInfoLabel(line, text);
    ReadInfoSize(line, number);
    if (LeavesHostDir(line) && !line.empty() && line != "." && line != ".." &&
        line.find_first_of("/\\:") == std::string::npos)
        abort();
    std::string ql = QlNameForHostFile("", line);
    if (ql.size() != line.size() || ql.find_first_of("/.") != std::string::npos) abort();
    std::string dir = QlDirOfPwdReply(line);
    if (dir.size() > line.size() || dir.find('/') != std::string::npos) abort();
    if (QlDirOfPwdReply(dir) != dir) abort();
    return 0;
}
