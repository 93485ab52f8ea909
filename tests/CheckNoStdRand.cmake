# Every random pick goes through platform::Rand (15-bit output); std::rand is
# never called by the program's own code.
file(GLOB_RECURSE files ${ROOT}/platform/*.cpp ${ROOT}/platform/*.h ${ROOT}/framework/*.cpp
     ${ROOT}/framework/*.h ${ROOT}/game/*.cpp ${ROOT}/game/*.h)
foreach(f ${files})
  file(STRINGS ${f} lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "(^|[^A-Za-z_:.>])(std::)?rand[ ]*\\(")
      message(SEND_ERROR "${f} calls rand(): ${line}")
    endif()
  endforeach()
endforeach()
