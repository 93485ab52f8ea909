# Compile settings shared by every target of the project.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

option(PYX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(PYX_SANITIZE_THREAD "Build with ThreadSanitizer (alone: it cannot join the others)" OFF)
option(PYX_BUILD_TESTS "Build the tests" ON)
option(PYX_BUILD_BENCH "Build the benchmarks" ON)

set(PYX_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(PYX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PYX_SANITIZE_THREAD)
  if(PYX_SANITIZE)
    message(FATAL_ERROR "PYX_SANITIZE_THREAD and PYX_SANITIZE exclude each other: use two build folders")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# pyx_library(name [PUBLIC_DEPS deps...] SOURCES files...)
# One static library per folder; the project's own warnings apply to it only.
function(pyx_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${PYX_WARNINGS})
  if(A_DEPS)
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  endif()
endfunction()

# Links libraries whole, so that registrations made by static initialisers
# (archive export keys, constants readers) are not dropped by the linker.
function(pyx_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE ${lib})
    # Applies wherever the library occurs on the link line, also when it comes
    # in through another library's dependencies.
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()

# pyx_use_luabind_pch(target): precompiles luabind and the common Boost
# serialization headers for the target's C++ sources. A source that includes
# Lua's internal headers (they break luabind's) sets SKIP_PRECOMPILE_HEADERS.
function(pyx_use_luabind_pch target)
  target_precompile_headers(${target} PRIVATE
    "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/framework/lua/LuabindPch.h>")
endfunction()
