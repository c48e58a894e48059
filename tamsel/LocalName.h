// The host name under which a QL file is saved. No GUI headers here.
#pragma once

#include <string>

// The last '_' becomes '.' when it is not the first character and at most
// three characters follow it; nothing else changes (data_txt gives data.txt,
// prog_ gives "prog.", long_name and _abc stay).
std::string LocalNameForQl(const std::string& qlName);

// Whether a saved file of this name would stay in the host directory: not
// empty, ".", "..", and no '/', backslash or ':'.
bool SafeLocalName(const std::string& localName);

// Whether the tool, which names a host file it writes by the file's base
// name, would give it a QL name that reads as one of its options: such a
// file could never be viewed, copied off or deleted.
bool QlNameReadsAsOption(const std::string& hostPath);
