// The command and window ids of tamsel's windows.
#pragma once

enum {
    ID_EXIT = 100,
    ID_ABOUT = 101,
    ID_OPTIONS = 102,
    ID_DEVICE = 103,
    ID_TOOL_VERSION = 104,

    ID_COPY_TO_QL = 150,
    ID_COPY_FROM_QL = 151,

    ID_POPUP_FORMAT = 200,
    ID_POPUP_DELETE = 201,
    ID_POPUP_INFO = 202,
    ID_POPUP_MKDIR = 203,
    ID_POPUP_VIEW = 206,

    ID_QL_LIST = 300,
    ID_FILE_LIST = 301,

    ID_INFO_OK = 5001
};
