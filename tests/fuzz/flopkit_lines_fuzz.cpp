// Feeds arbitrary bytes to the readers of the floppy tool's lines. The input
// is a "-d" output as the pipe reader hands it over (cut at the first NUL,
// lines of at most 1023 bytes); its first line also serves as the current
// level, a version line and a format label.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FlopkitLines.h"
#include "ToolDate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string raw(reinterpret_cast<const char*>(data), size);
    raw = raw.substr(0, raw.find('\0'));

    std::string first = CutAtNewline(raw.substr(0, 1023).c_str());
    ReadFlopkitVersion(first);
    if (DensityOfLabel(first) != 0 && !LabelHasDensityMark(first)) abort();
    // The medium is measured only for a label without a suffix.
    bool measured = false;
    char density = FormatDensity(first, [&measured] {
        measured = true;
        return 1440;
    });
    if (measured == LabelHasDensityMark(first)) abort();
    if (density != (measured ? 'd' : DensityOfLabel(first))) abort();
    std::string cut = CutLabel(first);
    if (cut.size() > first.size() || first.compare(0, cut.size(), cut) != 0) abort();
    if (cut.size() < first.size() && ((unsigned char)first[cut.size()] & 0xC0) == 0x80) abort();
    std::string qlName = QlNameForHostFile(first.substr(0, 8), first);
    if (qlName.find_first_of("/.") != std::string::npos) abort();
    LeavesHostDir(first);

    LevelFilter filter(first.substr(0, 12));
    size_t pos = 0;
    while (pos < raw.size()) {
        std::string piece = raw.substr(pos, 1023);
        std::string line = CutAtNewline(piece.c_str());
        pos += line.size() < piece.size() ? line.size() + 1 : piece.size();

        DirLineColumns c = SplitDirLine(line);
        if (c.name != line.substr(0, 36) || c.date != LineField(line, 46, 17)) abort();
        SourceEntry e = ReadDirLine(line);
        if (e.mode != ModeOfDirMark(c.mark)) abort();
        if (e.name.size() > 36) abort();
        if (!e.name.empty() && e.name.back() == ' ') abort();
        if (e.name != DirLineName(line)) abort();
        if (e.mode != 0x4000 && e.mode != 0x8000 && e.mode != 0x8040) abort();
        if ((e.mode == 0x4000) != IsDirLine(line)) abort();
        if (e.mode == 0x4000 && e.date != -1) abort();
        if (line.size() <= 46 && e.date != -1) abort();

        std::string shown;
        if (filter.Take(e.name, e.mode == 0x4000, &shown) && shown.size() > e.name.size()) abort();
        ToolDateToTime(LineField(line, 46, 17));
    }
    return 0;
}
