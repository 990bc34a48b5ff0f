/*
 * Builds each adapter's line by trying selectors in a fixed order and keeping the first that lands
 * on that very adapter when read back through readAdapterSelector and pickedAdapter, as the
 * process reads a -gpu argument. The bare LUID comes first, then the description alone, then the
 * description plus the LUID. When the LUID is not offered, whyNotByLuid explains why using the
 * same AdapterSelector checks.
 */
#include "adapter_lines.h"

#include "process/support/text_encoding.h"
#include "SLMRendererBGFX/adapter_selector.h"

#include <cinttypes>
#include <cstdio>
#include <optional>

namespace {

std::string luidText(const GraphicsAdapter& adapter, const char* lowLabel, const char* separator)
{
    char text[64];
    // The low part is printed in unsigned hex and the high part in signed decimal, so low 0xC6A1
    // and high 2 give "low:0xC6A1;high:2".
    std::snprintf(text, sizeof text, "%s0x%" PRIX32 "%s%" PRId32, lowLabel, adapter.luidLowPart, separator,
                  adapter.luidHighPart);
    return text;
}

// A selector as one shell word that the shell leaves as it is, so that a
// description's "$" or "`" survives a paste: in single quotes, a quote
// itself written '\''.
std::string shellWord(const std::string& text)
{
    std::string word = "'";
    for (const char c : text) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + "'";
}

// The selector as the process reads it picks this adapter.
bool picks(const std::string& selector, const std::vector<GraphicsAdapter>& adapters, size_t index)
{
    // A match counts only when the returned pointer is this exact vector element, so another
    // adapter with the same LUID or description does not count.
    return pickedAdapter(readAdapterSelector(utf8_to_wide_lossy(selector).c_str()), adapters) == &adapters[index];
}

// Why the adapter's own LUID does not pick it.
std::string whyNotByLuid(const std::vector<GraphicsAdapter>& adapters, size_t index)
{
    const GraphicsAdapter& adapter = adapters[index];
    const std::string luid = luidText(adapter, "LUID ", ":");
    const AdapterSelector byLuid{std::nullopt, adapter.luidLowPart, adapter.luidHighPart};
    if (!byLuid.searches())
        return luid + " means no search";
    if (byLuid.acceptsAnyLuid())
        return luid + " means any adapter";
    const GraphicsAdapter* other = pickedAdapter(byLuid, adapters);
    // The other adapter's number is the pointer's distance from the start of the vector, or 0 for
    // a null result.
    return luid + " is adapter " + std::to_string(other ? other - adapters.data() : 0) + "'s too";
}

} // namespace

std::string adapterLine(const std::vector<GraphicsAdapter>& adapters, size_t index)
{
    const GraphicsAdapter& adapter = adapters[index];
    const std::string line = "Adapter " + std::to_string(index) + ": \"" + wide_to_utf8(adapter.description) + "\"  ";
    const AdapterSelector byLuid{std::nullopt, adapter.luidLowPart, adapter.luidHighPart};
    const std::string luid = luidText(adapter, "low:", ";high:");
    const std::string name = "name:" + wide_to_utf8(adapter.description);
    // The bare LUID is offered only when it is not the any-adapter value and it picks this
    // adapter.
    if (!byLuid.acceptsAnyLuid() && picks(luid, adapters, index))
        return line + "-gpu " + shellWord(luid);
    // The description alone is tried before the combined form, so the shorter selector wins when
    // both work; the combined form is skipped for an any-adapter LUID.
    std::vector<std::string> others{name};
    if (!byLuid.acceptsAnyLuid())
        others.push_back(name + ";" + luid);
    for (const std::string& selector : others) {
        if (picks(selector, adapters, index))
            return line + whyNotByLuid(adapters, index) + "; -gpu " + shellWord(selector);
    }
    return line + whyNotByLuid(adapters, index) + "; no -gpu selector picks it";
}
