/*
 * Maps QL names to host names and checks names by their text alone, without looking at the disk.
 */
#include "LocalName.h"

#include "ToolText.h"

std::string LocalNameForQl(const std::string& qlName) {
    std::string local = qlName;
    // The length counted from k includes the '_': data_txt has 8 - 4 = 4 and changes, long_name 9
    // - 4 = 5 and stays.
    size_t k = local.rfind('_');
    if (k != std::string::npos && k > 0 && local.size() - k <= 4) local[k] = '.';
    return local;
}

bool SafeLocalName(const std::string& localName) { return !LeavesHostDir(localName); }

bool QlNameReadsAsOption(const std::string& hostPath) {
    size_t slash = hostPath.rfind('/');
    return ReadsAsOption(slash == std::string::npos ? hostPath : hostPath.substr(slash + 1));
}
