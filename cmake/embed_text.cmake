# Writes a C++ source that holds a text file byte for byte, so that the program carries the file
# as it stands in the source tree:
#   cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -DNAMESPACE=<ns> -DNAME=<symbol> -P embed_text.cmake
# The source defines `const char NAME[]` (the bytes, then a terminating zero) and
# `const std::size_t NAMESize` (the bytes without it).
file(READ "${INPUT}" bytes HEX)
string(LENGTH "${bytes}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," listed "${bytes}")
file(WRITE "${OUTPUT}.part"
     "// Made at build time from ${INPUT}; never edited by hand.\n"
     "#include <cstddef>\n\n"
     "namespace ${NAMESPACE} {\n\n"
     "extern const char ${NAME}[] = {\n    ${listed}'\\0'};\n"
     "extern const std::size_t ${NAME}Size = ${size};\n\n"
     "}  // namespace ${NAMESPACE}\n")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
