/*
 * Adapts a client's custom shader function to a material key. spliceCustomShader checks each
 * requested argument, inserts its parameter before the text's first closing bracket and records
 * the matching call arguments. appendCustomShaderCall later writes the call with those arguments.
 * Any failure leaves the splice empty.
 */
#include "custom_shader_splice.h"

#include "process/support/log.h"
#include "slm_material_key.h"

namespace {

struct ArgumentText {
    const char* parameter;
    const char* call;
    const char* needsColorTable;
};

const ArgumentText kArguments[] = {
    {", vec4 colortable0", ", colortable[0]",
     "Using the custom shader argument SCSA_ColorTable0 requires a colortable to be set."},
    {", vec4 colortable1", ", colortable[1]",
     "Using the custom shader argument SCSA_ColorTable1 requires a colortable to be set."},
};

} // namespace

bool spliceCustomShader(const SLMCustomShader& shader, MaterialKey key, CustomShaderSplice& out)
{
    out = {};
    bool usable = true;
    std::string parameters;
    if (!shader.arguments.empty()) {
        // The first ')' is taken as the end of the function's parameter list, so "vec4
        // data_function(..., vec4 color)" gains ", vec4 colortable0" in front of it.
        const size_t bracket = shader.text.find(')');
        if (bracket == std::string::npos) {
            log_entry(log_level::error)
                .append("Could not find closing bracket of custom shader function to add arguments.");
            usable = false;
        } else {
            // Every argument is checked, also after a failure, so that the
            // log names each one at fault.
            for (const int32_t argument : shader.arguments) {
                if (argument != SCSA_ColorTable0 && argument != SCSA_ColorTable1) {
                    log_entry(log_level::error)
                        .append("No such custom shader argument ")
                        .append(argument)
                        .append(".");
                    usable = false;
                    continue;
                }
                // The argument value indexes the table directly; the check above limits it to 0 or
                // 1.
                const ArgumentText& text = kArguments[argument];
                if (!(key & FEAT_COLORTABLE)) {
                    log_entry(log_level::error).append(text.needsColorTable);
                    usable = false;
                }
                parameters += text.parameter;
                out.callArguments += text.call;
            }
            // The text is spliced only when every argument passed; the parameters keep the order
            // of the arguments, matching callArguments.
            if (usable)
                out.function = shader.text.substr(0, bracket) + parameters + shader.text.substr(bracket);
        }
    } else {
        out.function = shader.text;
    }
    if (!usable) {
        log_entry(log_level::error).append("Failed to generate custom shader. Skipping it...");
        // Clearing also drops any call arguments gathered before the failure.
        out = {};
    }
    return usable;
}

void appendCustomShaderCall(MaterialKey key, const CustomShaderSplice& splice, ShaderText& text)
{
    // Without the transform feature the function sees no shift and a scale of 1.
    text.append((key & FEAT_TRANSFORM) ? "  vec3 custom_transform = transform.xyz;\n"
                                       : "  vec3 custom_transform = vec3(0.0, 0.0, 1.0);\n");
    text.append("  color = data_function(vertex_uv_screen, vertex_uv, custom_transform, color");
    text.append(splice.callArguments.c_str());
    text.append(");\n\n");
}
