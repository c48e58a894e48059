# The floppy tool's line readers: "-d" lines, the level filter, the version
# test and the format label.
korvel_add_fuzzer(flopkit_lines_fuzz flopkit_corpus
  ${CMAKE_CURRENT_LIST_DIR}/flopkit_lines_fuzz.cpp
  ${CMAKE_SOURCE_DIR}/sources/FlopkitLines.cpp
  ${CMAKE_SOURCE_DIR}/sources/ToolDate.cpp
  ${CMAKE_SOURCE_DIR}/sources/ToolText.cpp)
