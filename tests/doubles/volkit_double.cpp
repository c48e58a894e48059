// A stand-in for the QXL.WIN tool "volkit", for the driver tests.
//
//   volkit [-W] FILE              interactive: one command per input line
//   volkit -W FILE SIZE LABEL     makes a new, empty container and exits
//
// A container's whole state is kept in the container file, a text file of
// our own (see Load/Save), so a test can prepare one, run the driver and read
// the result back. Every reply but that to "quit" ends with the line "EOM"
// and three backspaces.
//
// Environment:
//   VOLKIT_LOG          append the start arguments ("arg X"), every line
//                       received ("cmd X") and, when it ends by itself, "end"
//                       to this file
//   VOLKIT_VERSION      the version line (empty: "version" gives no lines)
//   VOLKIT_MODE_REPLY   a line answered to "RW" and "RO"
//   VOLKIT_EXIT_AFTER   exit once this many commands have been answered
//   VOLKIT_NO_EOM       for the command with this first word: the reply
//                       without its end line, then the tool dies
//   VOLKIT_CP_BREAK     "cp" of the entry of this name writes the first half
//                       of its bytes, then the tool dies without the end line
//   VOLKIT_LS_RAW       the body of every "ls" reply, sent as it is
//   VOLKIT_LS_SHORT     cut every "ls" line to this many characters
//   VOLKIT_INFO_LINES   send at most this many lines of the "info" reply
//   VOLKIT_INFO_LINE1   line 1 of the "info" reply in place of "file ..."
//   VOLKIT_EOM_TAIL     text sent after the end-of-reply bytes
//   VOLKIT_CRLF         end reply lines with a carriage return and line feed
//   VOLKIT_IGNORE_QUIT  keep running after "quit"
//   VOLKIT_PWD_SLASH    "pwd" answers "/docs/old" below the root instead of
//                       "docs_old"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include "FieldCodec.h"

namespace {

struct Node {
    std::string name;
    bool dir = false;
    bool exec = false;
    std::string date;  // "dd/mm/yy hh:mm:ss" as listed
    std::string data;
    std::vector<Node> children;
};

struct Container {
    bool open = false;
    std::string file;
    std::string label;
    int sizeMb = 0;
    Node root;
};

Container g_box;
std::string g_lastFile;  // the container before "close", for "open"
std::vector<std::string> g_cwd;
bool g_startedWritable = false;
bool g_writable = false;
FILE* g_log = nullptr;
bool g_crlf = false;

const char* Env(const char* name) { return getenv(name); }

void Log(const char* kind, const std::string& text) {
    if (!g_log) return;
    fprintf(g_log, "%s %s\n", kind, text.c_str());
    fflush(g_log);
}

void Out(const std::string& line) {
    fputs(line.c_str(), stdout);
    fputs(g_crlf ? "\r\n" : "\n", stdout);
}

void EndReply() {
    const char* tail = Env("VOLKIT_EOM_TAIL");
    Out(std::string("EOM\b\b\b") + (tail ? tail : ""));
    fflush(stdout);
}

std::vector<std::string> SplitPath(const std::string& p) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = p.find('/', start);
        parts.push_back(DecodeField(p.substr(start, slash == std::string::npos ? std::string::npos : slash - start)));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

Node* Child(Node& dir, const std::string& name) {
    for (Node& c : dir.children)
        if (c.name == name) return &c;
    return nullptr;
}

// The file format, one record per line:
//   volkit-double 1
//   label ENC / size MB
//   d ENCPATH                              a directory
//   f ENCPATH ENCDATE EXEC(0|1) HEXDATA    a file
// ENCPATH is the names from the root, each encoded, joined by '/'.
bool Load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string line;
    if (!std::getline(in, line) || line != "volkit-double 1") return false;
    Container box;
    box.file = file;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, path;
        words >> kind;
        if (kind == "label") {
            words >> path;
            box.label = DecodeField(path);
            continue;
        }
        if (kind == "size") {
            words >> box.sizeMb;
            continue;
        }
        if (kind != "d" && kind != "f") continue;
        words >> path;
        std::vector<std::string> parts = SplitPath(path);
        Node* at = &box.root;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            Node* next = Child(*at, parts[i]);
            if (!next) {
                Node d;
                d.name = parts[i];
                d.dir = true;
                at->children.push_back(d);
                next = &at->children.back();
            }
            at = next;
        }
        Node n;
        n.name = parts.back();
        n.dir = kind == "d";
        if (!n.dir) {
            std::string date, data;
            int exec = 0;
            words >> date >> exec >> data;
            n.date = DecodeField(date);
            n.exec = exec != 0;
            n.data = UnhexField(data);
        }
        at->children.push_back(n);
    }
    box.open = true;
    g_box = box;
    g_cwd.clear();
    return true;
}

void SaveNode(std::ostream& out, const Node& n, const std::string& prefix) {
    for (const Node& c : n.children) {
        std::string path = prefix + EncodeField(c.name);
        if (c.dir) {
            out << "d " << path << "\n";
            SaveNode(out, c, path + "/");
        } else {
            out << "f " << path << " " << EncodeField(c.date) << " " << (c.exec ? 1 : 0) << " " << HexField(c.data) << "\n";
        }
    }
}

bool SaveTo(const std::string& file, const Container& box) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "volkit-double 1\n";
    out << "label " << EncodeField(box.label) << "\n";
    out << "size " << box.sizeMb << "\n";
    SaveNode(out, box.root, "");
    return static_cast<bool>(out);
}

void Save() {
    if (g_box.open) SaveTo(g_box.file, g_box);
}

Node* Cwd() {
    Node* at = &g_box.root;
    for (const std::string& name : g_cwd) {
        at = Child(*at, name);
        if (!at || !at->dir) {
            g_cwd.clear();
            return &g_box.root;
        }
    }
    return at;
}

// A name that starts with a child directory's name and '_' lands in that
// directory, recursively.
Node* Place(std::string& name) {
    Node* at = Cwd();
    for (;;) {
        Node* into = nullptr;
        size_t best = 0;
        for (Node& c : at->children)
            if (c.dir && c.name.size() + 1 < name.size() && c.name.size() > best &&
                name.compare(0, c.name.size(), c.name) == 0 && name[c.name.size()] == '_') {
                into = &c;
                best = c.name.size();
            }
        if (!into) return at;
        name = name.substr(best + 1);
        at = into;
    }
}

std::string Pad(std::string s, size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

std::string LsLine(const Node& n) {
    char size[16];
    snprintf(size, sizeof size, "%9zu", n.dir ? n.children.size() * 64 : n.data.size());
    std::string line = Pad(n.name, 36) + " " + size + " ";
    if (n.dir)
        line += "      (dir)";  // '(' in column 53
    else
        line += Pad(n.date, 17) + (n.exec ? " (exec)" : "");
    return line;
}

std::string DateOf(const std::string& host) {
    struct stat st;
    time_t t = stat(host.c_str(), &st) == 0 ? st.st_mtime : time(nullptr);
    struct tm tmv;
    localtime_r(&t, &tmv);
    char buf[32];
    strftime(buf, sizeof buf, "%d/%m/%y %H:%M:%S", &tmv);
    return buf;
}

bool NeedOpen() {
    if (g_box.open) return true;
    Out("no container open");
    return false;
}

bool NeedWritable() {
    if (!NeedOpen()) return false;
    if (g_writable) return true;
    Out("container is read only");
    return false;
}

std::vector<std::string> InfoLines() {
    std::vector<std::string> lines;
    const char* first = Env("VOLKIT_INFO_LINE1");
    lines.push_back(first ? first : "file " + g_box.file + (g_writable ? " read/write" : " read only"));
    lines.push_back("Label " + g_box.label);
    lines.push_back("Sectors " + std::to_string(g_box.sizeMb * 2048));
    lines.push_back("Size (" + std::to_string(g_box.sizeMb) + " Mb)");
    return lines;
}

bool MakeNew(const std::string& file, int sizeMb, const std::string& label) {
    Container box;
    box.file = file;
    box.sizeMb = sizeMb;
    box.label = label;
    return SaveTo(file, box);
}

// Answers one command; false when the tool is to end.
bool Serve(const std::string& line) {
    size_t blank = line.find(' ');
    std::string word = line.substr(0, blank);
    std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    const char* noEom = Env("VOLKIT_NO_EOM");
    bool dieAfter = noEom && word == noEom;

    if (word == "quit") return Env("VOLKIT_IGNORE_QUIT") != nullptr;

    if (word == "version") {
        const char* v = Env("VOLKIT_VERSION");
        if (!v) {
            Out("QXL.WIN container tool (test double)");
            Out("volkit 1.13");
        } else if (*v) {
            Out(v);
        }
    } else if (word == "RW" || word == "RO") {
        if (word == "RO")
            g_writable = false;
        else if (g_startedWritable)
            g_writable = true;
        else
            Out("container was opened read only");
        if (const char* r = Env("VOLKIT_MODE_REPLY")) Out(r);
    } else if (word == "cd") {
        if (NeedOpen()) {
            Cwd();
            if (rest == "/") {
                g_cwd.clear();
            } else if (rest == ".") {
            } else if (rest == "..") {
                if (!g_cwd.empty()) g_cwd.pop_back();
            } else {
                Node* c = Child(*Cwd(), rest);
                if (c && c->dir)
                    g_cwd.push_back(rest);
                else
                    Out("cd: no directory " + rest);
            }
        }
    } else if (word == "pwd") {
        if (NeedOpen()) {
            Cwd();
            std::string p;
            if (Env("VOLKIT_PWD_SLASH"))
                for (const std::string& n : g_cwd) p += "/" + n;
            else
                for (const std::string& n : g_cwd) p += (p.empty() ? "" : "_") + n;
            Out(p.empty() ? "/" : p);
        }
    } else if (word == "ls") {
        if (const char* raw = Env("VOLKIT_LS_RAW")) {
            fputs(raw, stdout);
        } else if (NeedOpen()) {
            const char* cut = Env("VOLKIT_LS_SHORT");
            for (const Node& n : Cwd()->children) {
                std::string l = LsLine(n);
                if (cut) l = l.substr(0, std::min(l.size(), (size_t)atoi(cut)));
                Out(l);
            }
        }
    } else if (word == "wr") {
        size_t last = rest.rfind(' ');
        if (last == std::string::npos) {
            Out("wr: usage wr HOSTFILE NAME");
        } else if (NeedWritable()) {
            std::string host = rest.substr(0, last);
            std::string name = rest.substr(last + 1);
            std::ifstream in(host, std::ios::binary);
            if (!in) {
                Out("wr: cannot read " + host);
            } else {
                std::ostringstream data;
                data << in.rdbuf();
                Node* at = Place(name);
                Node* old = Child(*at, name);
                if (name.empty() || name.size() > 36) {
                    Out("wr: bad name");
                } else if (old && old->dir) {
                    Out("wr: is a directory");
                } else {
                    if (!old) {
                        at->children.push_back(Node());
                        old = &at->children.back();
                    }
                    old->name = name;
                    old->data = data.str();
                    old->date = DateOf(host);
                    old->exec = access(host.c_str(), X_OK) == 0;
                    Save();
                }
            }
        }
    } else if (word == "cp") {
        size_t to = rest.find(" >");
        if (to == std::string::npos) {
            Out("cp: usage cp NAME >HOSTFILE");
        } else if (NeedOpen()) {
            Node* n = Child(*Cwd(), rest.substr(0, to));
            if (!n || n->dir) {
                Out("cp: no file " + rest.substr(0, to));
            } else {
                std::ofstream out(rest.substr(to + 2), std::ios::binary | std::ios::trunc);
                const char* cut = Env("VOLKIT_CP_BREAK");
                if (!out) {
                    Out("cp: cannot write " + rest.substr(to + 2));
                } else if (cut && n->name == cut) {
                    // A write that breaks off: part of the file, then the end.
                    out << n->data.substr(0, n->data.size() / 2);
                    out.close();
                    fflush(stdout);
                    _exit(3);
                } else {
                    out << n->data;
                }
            }
        }
    } else if (word == "mkdir") {
        if (NeedWritable()) {
            std::string name = rest;
            Node* at = Place(name);
            if (name.empty() || name.size() > 36 || Child(*at, name)) {
                Out("mkdir: cannot make " + rest);
            } else {
                Node d;
                d.name = name;
                d.dir = true;
                at->children.push_back(d);
                Save();
            }
        }
    } else if (word == "rm" || word == "rmdir") {
        if (NeedWritable()) {
            Node* at = Cwd();
            bool done = false;
            for (size_t i = 0; i < at->children.size(); ++i) {
                Node& c = at->children[i];
                if (c.name != rest || c.dir != (word == "rmdir")) continue;
                if (c.dir && !c.children.empty()) break;
                at->children.erase(at->children.begin() + (long)i);
                done = true;
                break;
            }
            if (done)
                Save();
            else
                Out(word + ": cannot remove " + rest);
        }
    } else if (word == "info") {
        if (NeedOpen()) {
            std::vector<std::string> lines = InfoLines();
            if (rest.size() > 1 && rest[0] == '>') {
                std::ofstream out(rest.substr(1), std::ios::binary | std::ios::trunc);
                for (const std::string& l : lines) out << l << "\n";
            } else {
                size_t max = lines.size();
                if (const char* n = Env("VOLKIT_INFO_LINES")) max = (size_t)atoi(n);
                for (size_t i = 0; i < lines.size() && i < max; ++i) Out(lines[i]);
            }
        }
    } else if (word == "close") {
        if (NeedOpen()) {
            Save();
            g_lastFile = g_box.file;
            g_box = Container();
            g_cwd.clear();
        }
    } else if (word == "format") {
        std::istringstream words(rest);
        std::string file;
        int size = 0;
        words >> file >> size;
        std::string label;
        std::getline(words, label);
        if (!label.empty() && label[0] == ' ') label.erase(0, 1);
        if (!g_writable)
            Out("format: container is read only");
        else if (file.empty() || !MakeNew(file, size, label))
            Out("format: cannot make " + file);
    } else if (word == "open") {
        std::string file = rest.empty() ? g_lastFile : rest;
        if (g_box.open) Save();
        if (!Load(file)) Out("open: cannot open " + file);
    } else {
        Out("unknown command " + word);
    }

    if (dieAfter) {
        fflush(stdout);
        usleep(50 * 1000);
        _exit(3);
    }
    EndReply();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* path = Env("VOLKIT_LOG")) g_log = fopen(path, "a");
    for (int i = 1; i < argc; ++i) Log("arg", argv[i]);
    g_crlf = Env("VOLKIT_CRLF") != nullptr;

    int first = 1;
    if (argc > 1 && strcmp(argv[1], "-W") == 0) {
        g_startedWritable = g_writable = true;
        first = 2;
    }
    if (argc - first == 3 && g_startedWritable) return MakeNew(argv[first], atoi(argv[first + 1]), argv[first + 2]) ? 0 : 1;
    if (argc - first != 1) {
        fprintf(stderr, "usage: volkit [-W] FILE | volkit -W FILE SIZE LABEL\n");
        return 2;
    }
    if (!Load(argv[first])) Out("cannot open " + std::string(argv[first]));
    fflush(stdout);

    long exitAfter = Env("VOLKIT_EXIT_AFTER") ? atol(Env("VOLKIT_EXIT_AFTER")) : -1;
    long answered = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        Log("cmd", line);
        if (!Serve(line)) break;
        if (exitAfter >= 0 && ++answered >= exitAfter) break;
    }
    // Ignoring "quit" means running on after the end of the input too.
    if (Env("VOLKIT_IGNORE_QUIT"))
        for (;;) pause();
    Log("end", "");
    return 0;
}
