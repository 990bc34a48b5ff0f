#pragma once
// A Lua 5.3 interpreter for scripts that come from outside the process. It
// opens only the base (without dofile, loadfile and load), table, string
// (without dump), math and utf8 libraries; it runs text chunks only; its
// memory is capped; a run ends with an error once it has used up its time or
// its instruction budget. Every call leaves the interpreter's stack empty and
// runs protected, so no Lua error ever leaves it.
//
// The count hook cannot stop one long call inside the string library's
// pattern matching (string.find, match, gmatch, gsub); such a call runs to
// its end.

#include <lua.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

struct LuaLimits {
    size_t memoryBytes = 16u << 20;
    std::chrono::steady_clock::duration runTime = std::chrono::seconds(1);
    // Virtual machine instructions a run may execute; 0 sets no budget.
    uint64_t instructionBudget = 0;
    std::function<std::chrono::steady_clock::time_point()> clock = std::chrono::steady_clock::now;
};

// A global's value as the sandbox sets it.
using LuaValue = std::variant<std::string, lua_Integer, double>;

class LuaSandbox {
public:
    explicit LuaSandbox(LuaLimits limits = {});
    ~LuaSandbox();
    LuaSandbox(const LuaSandbox&) = delete;
    LuaSandbox& operator=(const LuaSandbox&) = delete;

    // False when the value could not be set (no memory left).
    bool setGlobal(const std::string& name, const LuaValue& value);

    // Compiles the text chunk and runs it; nullopt when it ran to its end,
    // else the error message (empty when the error value is no text). The
    // collector stays stopped after the run, so that no finalizer of the
    // script runs outside the run's limits.
    std::optional<std::string> run(const std::string& chunk);

    struct Global {
        int type = LUA_TNIL;
        std::string text;                 // strings and numbers: Lua's own text of the value
        std::optional<lua_Integer> integer; // lua_tointegerx's answer when it has one
        bool isText() const { return type == LUA_TSTRING || type == LUA_TNUMBER; }
    };
    // A global as it is now; nil when it cannot be read.
    Global global(const std::string& name);

    // For tests: the values on the interpreter's stack.
    int stackSize() const;

private:
    static void* allocate(void* self, void* block, size_t oldSize, size_t newSize);
    static void countHook(lua_State* state, lua_Debug* debug);
    bool protectedCall(lua_CFunction function, void* request);

    LuaLimits limits_;
    size_t used_ = 0;
    uint64_t executed_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    lua_State* state_ = nullptr;
};
