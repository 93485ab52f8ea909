# Third-party libraries, all from Debian packages (tools/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)
pkg_check_modules(VORBISIDEC REQUIRED IMPORTED_TARGET vorbisidec)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Boost 1.74 REQUIRED COMPONENTS serialization)

# Lua 5.2 and luabind are linked statically: the process holds one copy of Lua,
# shared by luabind, the host and the persistence library.
find_path(LUA52_INCLUDE_DIR lua.h PATHS /usr/include/lua5.2 NO_DEFAULT_PATH REQUIRED)
find_library(LUA52_STATIC NAMES liblua5.2.a REQUIRED)
find_library(LUABIND_STATIC NAMES libluabind.a REQUIRED)
add_library(pyx_lua INTERFACE)
target_include_directories(pyx_lua SYSTEM INTERFACE ${LUA52_INCLUDE_DIR})
target_link_libraries(pyx_lua INTERFACE ${LUA52_STATIC} ${CMAKE_DL_LIBS} m)
add_library(pyx_luabind INTERFACE)
target_compile_definitions(pyx_luabind INTERFACE LUABIND_USE_CXX11 BOOST_BIND_GLOBAL_PLACEHOLDERS)
target_link_libraries(pyx_luabind INTERFACE ${LUABIND_STATIC} pyx_lua)

# Lua's internal headers, placed in the build tree by tools/install-deps; only
# the persistence library's own translation units include them.
set(PYX_LUA_INTERNAL_DIR ${PROJECT_SOURCE_DIR}/build/deps/lua5.2/include
    CACHE PATH "Lua 5.2 internal headers from Debian's lua5.2 source package")
if(NOT EXISTS ${PYX_LUA_INTERNAL_DIR}/lstate.h)
  message(FATAL_ERROR "Lua 5.2 internal headers missing in ${PYX_LUA_INTERNAL_DIR}: run tools/install-deps")
endif()
add_library(pyx_lua_internal INTERFACE)
target_include_directories(pyx_lua_internal SYSTEM INTERFACE ${PYX_LUA_INTERNAL_DIR})
