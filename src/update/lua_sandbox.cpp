/*
 * Runs text chunks in a Lua state limited to the base, table, string, math and utf8 libraries,
 * without dofile, loadfile, load or string.dump. The allocator counts every block against a memory
 * limit, and during run() a count hook checks an instruction budget and a clock deadline. Every
 * other call into the state goes through protectedCall, so a Lua error there becomes false. Both
 * paths convert numbers under the C locale. A state that could not be made or opened is null, and
 * the methods then return neutral results.
 */
#include "lua_sandbox.h"

#include <clocale>
#include <cstdlib>
#include <type_traits>

#include <locale.h>

namespace {

// Lua turns numbers into text and back through the C library, which follows
// the user's locale ("8,1" under a decimal comma); inside the sandbox a
// number's text has a decimal point whatever the locale.
class ClassicNumbers {
public:
    // uselocale acts on the calling thread only, and the destructor restores what it found, so the
    // program's locale is untouched outside these calls.
    ClassicNumbers() : previous_(::uselocale(classic())) {}
    ~ClassicNumbers() { ::uselocale(previous_); }
    ClassicNumbers(const ClassicNumbers&) = delete;
    ClassicNumbers& operator=(const ClassicNumbers&) = delete;

private:
    static locale_t classic()
    {
        static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        return c;
    }
    locale_t previous_;
};

// The hook runs every this many instructions until the run has used up its
// limit, and then at every instruction, so that a script catching the
// limit's error with pcall is stopped again at its next instruction.
constexpr int hookInterval = 1000;

LuaSandbox* sandboxOf(lua_State* state)
{
    // The constructor stores the sandbox in the state's extra space, so the hook, which is given
    // only the lua_State, can find its limits.
    return *static_cast<LuaSandbox**>(lua_getextraspace(state));
}

int openLibraries(lua_State* state)
{
    static const luaL_Reg libraries[] = {{"_G", luaopen_base},
                                         {LUA_TABLIBNAME, luaopen_table},
                                         {LUA_STRLIBNAME, luaopen_string},
                                         {LUA_MATHLIBNAME, luaopen_math},
                                         {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg& library : libraries) {
        // With 1, each library is also set as a global under its own name.
        luaL_requiref(state, library.name, library.func, 1);
        lua_pop(state, 1);
    }
    // What loads code that is no text chunk, or reads files.
    for (const char* name : {"dofile", "loadfile", "load"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    lua_getglobal(state, LUA_STRLIBNAME);
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    lua_pop(state, 1);
    return 0;
}

struct SetRequest {
    const std::string* name;
    const LuaValue* value;
};

int setGlobalProtected(lua_State* state)
{
    // This is light userdata at index 1, pushed by protectedCall and pointing at setGlobal's
    // arguments.
    const auto& request = *static_cast<const SetRequest*>(lua_touserdata(state, 1));
    std::visit(
        [state](const auto& value) {
            using Type = std::decay_t<decltype(value)>;
            // Passing the length keeps embedded zero bytes. An alternative that is neither a
            // string nor an integer is pushed as a float.
            if constexpr (std::is_same_v<Type, std::string>)
                lua_pushlstring(state, value.data(), value.size());
            else if constexpr (std::is_same_v<Type, lua_Integer>)
                lua_pushinteger(state, value);
            else
                lua_pushnumber(state, value);
        },
        *request.value);
    lua_setglobal(state, request.name->c_str());
    return 0;
}

struct GetRequest {
    const std::string* name;
    LuaSandbox::Global* global;
};

int getGlobalProtected(lua_State* state)
{
    auto& request = *static_cast<GetRequest*>(lua_touserdata(state, 1));
    LuaSandbox::Global& global = *request.global;
    // Raw access skips any __index that a script set on the globals, so no script code runs here.
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushlstring(state, request.name->data(), request.name->size());
    global.type = lua_rawget(state, -2);
    int exact = 0;
    // Numbers with an exact integer value, or strings such as "42", fill integer: 2.0 gives 2,
    // while 2.5 leaves it alone.
    const lua_Integer integer = lua_tointegerx(state, -1, &exact);
    if (exact)
        global.integer = integer;
    if (global.type == LUA_TSTRING || global.type == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        global.text.assign(text, length);
    }
    return 0;
}

} // namespace

LuaSandbox::LuaSandbox(LuaLimits limits) : limits_(std::move(limits))
{
    // The sandbox is the allocator's user data, so the state's own blocks are counted in used_ as
    // well.
    state_ = lua_newstate(&LuaSandbox::allocate, this);
    if (!state_)
        return;
    *static_cast<LuaSandbox**>(lua_getextraspace(state_)) = this;
    // Opening the libraries can fail under the memory limit; the state is then closed and left
    // null.
    if (!protectedCall(openLibraries, nullptr)) {
        lua_close(state_);
        state_ = nullptr;
    }
}

LuaSandbox::~LuaSandbox()
{
    if (state_)
        lua_close(state_);
}

void* LuaSandbox::allocate(void* self, void* block, size_t oldSize, size_t newSize)
{
    auto& sandbox = *static_cast<LuaSandbox*>(self);
    // For a new block, Lua passes a type code as oldSize, which is why held is 0 when block is
    // null.
    const size_t held = block ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        sandbox.used_ -= held;
        return nullptr;
    }
    // Only growth is checked. With a limit of 1000 and 900 used, growing a 50-byte block to 200
    // needs 150 more and gets null, which Lua reports as out of memory.
    if (newSize > held && newSize - held > sandbox.limits_.memoryBytes - sandbox.used_)
        return nullptr;
    void* resized = std::realloc(block, newSize);
    if (resized)
        sandbox.used_ = sandbox.used_ - held + newSize;
    return resized;
}

void LuaSandbox::countHook(lua_State* state, lua_Debug*)
{
    LuaSandbox& sandbox = *sandboxOf(state);
    sandbox.executed_ += hookInterval;
    // A budget of 0 sets no instruction limit, leaving only the deadline.
    const bool overBudget =
        sandbox.limits_.instructionBudget != 0 && sandbox.executed_ >= sandbox.limits_.instructionBudget;
    if (overBudget || sandbox.limits_.clock() >= sandbox.deadline_) {
        lua_sethook(state, &LuaSandbox::countHook, LUA_MASKCOUNT, 1);
        luaL_error(state, "the script ran too long");
    }
}

bool LuaSandbox::protectedCall(lua_CFunction function, void* request)
{
    const ClassicNumbers numbers;
    lua_pushcfunction(state_, function);
    lua_pushlightuserdata(state_, request);
    const bool done = lua_pcall(state_, 1, 0, 0) == LUA_OK;
    lua_settop(state_, 0);
    return done;
}

bool LuaSandbox::setGlobal(const std::string& name, const LuaValue& value)
{
    if (!state_)
        return false;
    SetRequest request{&name, &value};
    return protectedCall(setGlobalProtected, &request);
}

std::optional<std::string> LuaSandbox::run(const std::string& chunk)
{
    if (!state_)
        return std::string("no interpreter");
    const ClassicNumbers numbers;
    executed_ = 0;
    deadline_ = limits_.clock() + limits_.runTime;
    // Collection is restarted for the run and stopped after it. The hook is removed afterwards, so
    // setGlobal and global are not limited by it.
    lua_gc(state_, LUA_GCRESTART, 0);
    lua_sethook(state_, &LuaSandbox::countHook, LUA_MASKCOUNT, hookInterval);
    // Mode "t" rejects precompiled chunks, and "=update" names the chunk in error messages.
    int result = luaL_loadbufferx(state_, chunk.data(), chunk.size(), "=update", "t");
    if (result == LUA_OK)
        result = lua_pcall(state_, 0, LUA_MULTRET, 0);
    lua_sethook(state_, nullptr, 0, 0);
    lua_gc(state_, LUA_GCSTOP, 0);
    std::optional<std::string> error;
    if (result != LUA_OK) {
        size_t length = 0;
        // An error raised as a non-string, such as a table, gives an empty message; success gives
        // no message at all.
        const char* text = lua_type(state_, -1) == LUA_TSTRING ? lua_tolstring(state_, -1, &length) : nullptr;
        error = text ? std::string(text, length) : std::string();
    }
    lua_settop(state_, 0);
    return error;
}

LuaSandbox::Global LuaSandbox::global(const std::string& name)
{
    Global global;
    if (!state_)
        return global;
    GetRequest request{&name, &global};
    if (!protectedCall(getGlobalProtected, &request))
        global = Global{};
    return global;
}

int LuaSandbox::stackSize() const
{
    return state_ ? lua_gettop(state_) : 0;
}
