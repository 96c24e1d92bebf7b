# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=symbol -P EmbedFile.cmake
# Writes a C++ source that defines the bytes of INPUT as an array. The
# arrays go into a section of their own, away from the data the tool reads on
# every run: the pages the kernel maps around each one read then hold no
# embedded file, which would count in the memory of every run.
file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n"
  "#include <cstdint>\n"
  "extern const uint8_t ${NAME}[] __attribute__((section(\"paginex_embedded\"))) = {${bytes} 0};\n"
  "extern const std::size_t ${NAME}Size = sizeof ${NAME} - 1;\n")
