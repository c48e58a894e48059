/*
 * Logs driver calls as text, with an error raised on a chosen one, and makes host directories,
 * links and sockets, throwing when that fails.
 */
#include "CoreTestUtil.h"

#include "TestEnv.h"

#include <cstring>
#include <stdexcept>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

int RecordingDriver::MkDir(const std::string& name, int mode) {
    // The mode is written in decimal: 0755 is logged as "MkDir name 493".
    Record("MkDir " + name + " " + std::to_string(mode));
    return 0;
}

int RecordingDriver::CopyInFile(const std::string& relNativePath) {
    Record("CopyInFile " + relNativePath);
    return 0;
}

void RecordingDriver::Record(const std::string& call) {
    calls.push_back(call);
    // The failure shows in m_error and m_errPath alone; the call still returns 0. An empty failOn
    // matches nothing, since no logged text is empty.
    if (call == failOn) {
        m_error = failError;
        m_errPath = call;
    }
}

void MakeDir(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0) throw std::runtime_error("mkdir " + path);
}

void MakeLink(const std::string& target, const std::string& link) {
    if (symlink(target.c_str(), link.c_str()) != 0) throw std::runtime_error("symlink " + link);
}

void MakeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof addr.sun_path) throw std::runtime_error("socket " + path);
    strcpy(addr.sun_path, path.c_str());
    int rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // The bound name stays in the file system after the descriptor is closed.
    close(fd);
    if (rc != 0) throw std::runtime_error("bind " + path);
}
