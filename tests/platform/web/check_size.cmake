# cmake -DMODULE=file -DLIMIT=bytes -P check_size.cmake: fails when the file
# is larger than LIMIT bytes.
file(SIZE ${MODULE} size)
message(STATUS "${MODULE}: ${size} bytes (limit ${LIMIT})")
if(size GREATER LIMIT)
  message(FATAL_ERROR "the web viewer's module is ${size} bytes, more than ${LIMIT}")
endif()
