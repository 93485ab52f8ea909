#include "platform/LuaFileHooks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/AtomicFile.h"
#include "platform/PathResolver.h"

namespace platform {

// Lua reports errors with longjmp, which would skip C++ destructors. The hooks
// below therefore do all C++ work in noexcept helpers that have returned
// before any Lua call that may raise an error, and no exception reaches Lua.
namespace {

const char kInstalledKey[] = "platform.LuaFileHooks";

FILE* OpenNoThrow(const char* name, const char* mode) noexcept {
    try {
        return OpenFile(name, mode);
    } catch (...) {
        errno = ENOMEM;
        return nullptr;
    }
}

int LoadNoThrow(lua_State* L, const char* name, const char* mode) noexcept {
    try {
        return LoadLuaFile(L, name, mode);
    } catch (...) {
        lua_pushliteral(L, "not enough memory");
        return LUA_ERRMEM;
    }
}

bool RemoveNoThrow(const char* name) noexcept {
    int error = 0;
    try {
        const std::string resolved = ResolvePath(name, PathAccess::ForRead);
        if (std::remove(resolved.c_str()) != 0)
            error = errno;
    } catch (...) {
        error = ENOMEM;
    }
    errno = error;
    return error == 0;
}

bool RenameNoThrow(const char* from, const char* to) noexcept {
    int error = 0;
    try {
        const std::string source = ResolvePath(from, PathAccess::ForRead);
        const std::string target = ResolvePath(to, PathAccess::ForWrite);
        if (std::rename(source.c_str(), target.c_str()) != 0)
            error = errno;
    } catch (...) {
        error = ENOMEM;
    }
    errno = error;
    return error == 0;
}

// Lua 5.2's own check of io.open's mode: [rwa]%+?b*
bool ValidLuaMode(const char* mode) {
    if (*mode == '\0' || !std::strchr("rwa", *mode))
        return false;
    ++mode;
    if (*mode == '+')
        ++mode;
    return std::strspn(mode, "b") == std::strlen(mode);
}

int CloseStream(lua_State* L) {
    auto* p = static_cast<luaL_Stream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
    const int result = std::fclose(p->f);
    return luaL_fileresult(L, result == 0, nullptr);
}

// A file handle of the io library; closef stays null until the file is open,
// so the collector never closes a stream that failed to open.
luaL_Stream* NewStream(lua_State* L) {
    auto* p = static_cast<luaL_Stream*>(lua_newuserdata(L, sizeof(luaL_Stream)));
    p->f = nullptr;
    p->closef = nullptr;
    luaL_setmetatable(L, LUA_FILEHANDLE);
    return p;
}

// Pushes an open handle for name or raises io.lines' error.
void PushStreamOrRaise(lua_State* L, const char* name, const char* mode) {
    luaL_Stream* p = NewStream(L);
    p->f = OpenNoThrow(name, mode);
    if (!p->f)
        luaL_error(L, "cannot open file '%s' (%s)", name, std::strerror(errno));
    p->closef = &CloseStream;
}

// Calls the wrapped original (upvalue 1) with all arguments.
int CallOriginal(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// A file a script opens with "w" replaces the old one only when it is
// closed whole (a save's ".lua" companion must never be left half written):
// the bytes go to a temporary file beside it, which closing flushes to disk
// and renames over the target. A handle collected without being closed (the
// script failed part-way) leaves the old file as it was.
struct ReplacingStream {
    luaL_Stream stream;  // first: the io library takes the handle for its own
    char* temporary;     // malloc'd; null once closed
    char* target;
};

void FreeNames(ReplacingStream* p) {
    std::free(p->temporary);
    std::free(p->target);
    p->temporary = nullptr;
    p->target = nullptr;
}

// Opens the temporary file for the resolved target. Nullptr with errno set;
// nullptr with errno 0 when the target is no plain file (a device, a link):
// such targets are opened as before, directly.
FILE* OpenReplacingNoThrow(ReplacingStream* p, const char* name, const char* mode) noexcept {
    try {
        const std::string target = ResolvePath(name, PathAccess::ForWrite);
        struct stat st;
        if (target.empty() || (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) {
            errno = 0;
            return nullptr;
        }
        std::string temporary;
        const int fd = CreateTemporaryBeside(target, temporary);
        if (fd < 0)
            return nullptr;
        FILE* file = ::fdopen(fd, mode);
        char* temporaryCopy = file ? ::strdup(temporary.c_str()) : nullptr;
        char* targetCopy = file ? ::strdup(target.c_str()) : nullptr;
        if (!file || !temporaryCopy || !targetCopy) {
            const int error = file ? ENOMEM : errno;
            if (file)
                std::fclose(file);
            else
                ::close(fd);
            std::free(temporaryCopy);
            std::free(targetCopy);
            DiscardTemporary(temporary);
            errno = error;
            return nullptr;
        }
        p->temporary = temporaryCopy;
        p->target = targetCopy;
        return file;
    } catch (...) {
        errno = ENOMEM;
        return nullptr;
    }
}

bool CommitNoThrow(ReplacingStream* p) noexcept {
    FILE* file = p->stream.f;
    bool ok = std::fflush(file) == 0 && ::fsync(::fileno(file)) == 0;
    int error = ok ? 0 : errno;
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error = errno;
    }
    try {
        if (ok) {
            const AtomicWriteResult result = CommitTemporary(p->temporary, p->target);
            ok = static_cast<bool>(result);
            error = result.error;
        } else {
            DiscardTemporary(p->temporary);
        }
    } catch (...) {
        ok = false;
        error = ENOMEM;
    }
    FreeNames(p);
    errno = error;
    return ok;
}

int CloseReplacingStream(lua_State* L) {
    auto* p = static_cast<ReplacingStream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
    const bool ok = CommitNoThrow(p);
    return luaL_fileresult(L, ok, nullptr);
}

// The handles' collector (upvalue 1: the io library's own): an unclosed
// replacing handle is discarded, every other one goes to the original.
int CollectStream(lua_State* L) {
    auto* p = static_cast<ReplacingStream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
    if (p->stream.closef == &CloseReplacingStream) {
        p->stream.closef = nullptr;
        std::fclose(p->stream.f);
        if (p->temporary)
            ::unlink(p->temporary);
        FreeNames(p);
        return 0;
    }
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
    return 0;
}

int IoOpen(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    luaL_argcheck(L, ValidLuaMode(mode), 2, "invalid mode");
    if (mode[0] == 'w') {
        auto* p = static_cast<ReplacingStream*>(lua_newuserdata(L, sizeof(ReplacingStream)));
        p->stream.f = nullptr;
        p->stream.closef = nullptr;
        p->temporary = nullptr;
        p->target = nullptr;
        luaL_setmetatable(L, LUA_FILEHANDLE);
        p->stream.f = OpenReplacingNoThrow(p, name, mode);
        if (p->stream.f) {
            p->stream.closef = &CloseReplacingStream;
            return 1;
        }
        if (errno != 0)
            return luaL_fileresult(L, 0, name);
        lua_pop(L, 1);
    }
    luaL_Stream* p = NewStream(L);
    p->f = OpenNoThrow(name, mode);
    if (!p->f)
        return luaL_fileresult(L, 0, name);
    p->closef = &CloseStream;
    return 1;
}

// Upvalues: the handle's own line iterator and the handle. Like io.lines with
// a file name, the file is closed when the lines run out.
int LinesIterator(lua_State* L) {
    lua_settop(L, 0);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_call(L, 0, LUA_MULTRET);
    if (lua_gettop(L) == 0 || lua_isnil(L, 1)) {
        auto* p = static_cast<luaL_Stream*>(lua_touserdata(L, lua_upvalueindex(2)));
        if (p && p->closef) {
            lua_getfield(L, lua_upvalueindex(2), "close");
            lua_pushvalue(L, lua_upvalueindex(2));
            lua_call(L, 1, 0);
        }
    }
    return lua_gettop(L);
}

int IoLines(lua_State* L) {
    if (lua_isnoneornil(L, 1))
        return CallOriginal(L);
    const char* name = luaL_checkstring(L, 1);
    PushStreamOrRaise(L, name, "r");
    lua_replace(L, 1);
    const int n = lua_gettop(L);
    lua_getfield(L, 1, "lines");
    for (int i = 1; i <= n; ++i)
        lua_pushvalue(L, i);
    lua_call(L, n, 1);
    lua_pushvalue(L, 1);
    lua_pushcclosure(L, &LinesIterator, 2);
    return 1;
}

int RedirectWith(lua_State* L, const char* mode) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        const char* name = lua_tostring(L, 1);
        PushStreamOrRaise(L, name, mode);
        lua_replace(L, 1);
    }
    return CallOriginal(L);
}

int IoInput(lua_State* L) { return RedirectWith(L, "r"); }
int IoOutput(lua_State* L) { return RedirectWith(L, "w"); }

// The mode a script asked for, narrowed to text chunks: "t" when it allows
// text (or names no mode), otherwise one that loads nothing.
const char* TextOnlyMode(lua_State* L, int index) {
    const char* asked = luaL_optstring(L, index, "bt");
    return std::strchr(asked, 't') ? kLuaTextOnly : "";
}

// load (and loadstring, the same function in Lua 5.2) with its mode argument
// narrowed; the original does the rest.
int LoadHook(lua_State* L) {
    const char* mode = TextOnlyMode(L, 3);
    if (lua_gettop(L) < 3)
        lua_settop(L, 3);
    lua_pushstring(L, mode);
    lua_replace(L, 3);
    return CallOriginal(L);
}

int LoadFileHook(lua_State* L) {
    const char* mode = TextOnlyMode(L, 2);
    const int env = lua_isnone(L, 3) ? 0 : 3;
    // No name reads standard input, as the original does, and text only too.
    const int status = lua_isnoneornil(L, 1) ? luaL_loadfilex(L, nullptr, mode)
                                             : LoadNoThrow(L, luaL_checkstring(L, 1), mode);
    if (status == LUA_OK) {
        if (env != 0) {
            lua_pushvalue(L, env);
            if (!lua_setupvalue(L, -2, 1))
                lua_pop(L, 1);
        }
        return 1;
    }
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int DoFileContinue(lua_State* L) { return lua_gettop(L) - 1; }

int DoFileHook(lua_State* L) {
    lua_settop(L, 1);
    const int status = lua_isnil(L, 1) ? luaL_loadfilex(L, nullptr, kLuaTextOnly)
                                       : LoadNoThrow(L, luaL_checkstring(L, 1), kLuaTextOnly);
    if (status != LUA_OK)
        return lua_error(L);
    lua_callk(L, 0, LUA_MULTRET, 0, &DoFileContinue);
    return DoFileContinue(L);
}

int RemoveHook(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const bool ok = RemoveNoThrow(name);
    return luaL_fileresult(L, ok, name);
}

int RenameHook(lua_State* L) {
    const char* from = luaL_checkstring(L, 1);
    const char* to = luaL_checkstring(L, 2);
    const bool ok = RenameNoThrow(from, to);
    return luaL_fileresult(L, ok, from);
}

// Replaces table[name] by fn, with the original function as its upvalue; a
// missing entry is left missing.
void Wrap(lua_State* L, int table, const char* name, lua_CFunction fn) {
    lua_getfield(L, table, name);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, table, name);
}

}  // namespace

int LoadLuaFile(lua_State* L, const std::string& path) { return LoadLuaFile(L, path, kLuaTextOnly); }

int LoadLuaFile(lua_State* L, const std::string& path, const char* mode) {
    FILE* file = OpenFile(path, "rb");
    if (!file) {
        lua_pushfstring(L, "cannot open %s: %s", path.c_str(), std::strerror(errno));
        return LUA_ERRFILE;
    }
    std::string data;
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        data.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        lua_pushfstring(L, "cannot read %s: %s", path.c_str(), std::strerror(readError));
        return LUA_ERRFILE;
    }
    // As luaL_loadfile: skip a UTF-8 byte-order mark and a first line starting
    // with '#', keeping its line break so line numbers stay right.
    size_t start = data.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (start < data.size() && data[start] == '#') {
        const size_t eol = data.find('\n', start);
        start = eol == std::string::npos ? data.size() : eol;
    }
    const std::string chunkName = "@" + path;
    return luaL_loadbufferx(L, data.data() + start, data.size() - start, chunkName.c_str(), mode);
}

void InstallLuaFileHooks(lua_State* L) {
    const int top = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kInstalledKey);
    const bool installed = lua_toboolean(L, -1);
    lua_settop(L, top);
    if (installed)
        return;

    luaL_getmetatable(L, LUA_FILEHANDLE);
    const bool haveIo = lua_istable(L, -1);
    lua_settop(L, top);
    lua_getglobal(L, "io");
    if (haveIo && lua_istable(L, -1)) {
        const int io = lua_absindex(L, -1);
        // io.open needs no original: it builds the handle itself.
        lua_getfield(L, io, "open");
        if (!lua_isnil(L, -1)) {
            lua_pushcfunction(L, &IoOpen);
            lua_setfield(L, io, "open");
        }
        lua_pop(L, 1);
        luaL_getmetatable(L, LUA_FILEHANDLE);
        Wrap(L, lua_absindex(L, -1), "__gc", &CollectStream);
        lua_pop(L, 1);
        Wrap(L, io, "lines", &IoLines);
        Wrap(L, io, "input", &IoInput);
        Wrap(L, io, "output", &IoOutput);
    }
    lua_settop(L, top);
    lua_getglobal(L, "os");
    if (lua_istable(L, -1)) {
        const int os = lua_absindex(L, -1);
        Wrap(L, os, "remove", &RemoveHook);
        Wrap(L, os, "rename", &RenameHook);
    }
    lua_settop(L, top);
    lua_pushglobaltable(L);
    const int globals = lua_absindex(L, -1);
    Wrap(L, globals, "load", &LoadHook);
    Wrap(L, globals, "loadstring", &LoadHook);
    Wrap(L, globals, "loadfile", &LoadFileHook);
    Wrap(L, globals, "dofile", &DoFileHook);
    lua_settop(L, top);

    lua_pushboolean(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, kInstalledKey);
}

}  // namespace platform
