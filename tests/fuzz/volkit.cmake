# The QXL.WIN tool's line readers: "ls" lines, date texts, version and info lines.
korvel_add_fuzzer(volkit_lines_fuzz volkit_corpus
  ${CMAKE_CURRENT_LIST_DIR}/volkit_lines_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/sources/VolkitLines.cpp
  ${CMAKE_SOURCE_DIR}/sources/ToolDate.cpp
  ${CMAKE_SOURCE_DIR}/sources/ToolText.cpp)
