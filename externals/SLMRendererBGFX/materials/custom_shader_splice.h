#pragma once
// A client's custom shader in the SLM material's fragment shader: its
// function `data_function` goes ahead of every declaration (it sees no
// uniform), and is called right after the vertex colour is applied:
//
//   color = data_function(position -1..1, texture uv, (shift x, shift y, scale), color
//                         [, colour table entry per argument]);

#include "material_key.h"
#include "shader_text.h"
#include "slm_custom_shader.h"

#include <string>

enum SLMCustomShaderArgument : int32_t {
    SCSA_ColorTable0 = 0,
    SCSA_ColorTable1 = 1,
};

struct CustomShaderSplice {
    std::string function;      // the text with the argument parameters added
    std::string callArguments; // what the call passes after `color`
};

// Fills `out` for drawing with `key`. False, with the reasons logged as
// errors, when an argument is unknown or needs the colour table that the key
// lacks, or when the text has no ")" to put the arguments' parameters in
// front of; the shader is then drawn without the custom function.
bool spliceCustomShader(const SLMCustomShader& shader, MaterialKey key, CustomShaderSplice& out);

// The call, with its transform and an empty line after it.
void appendCustomShaderCall(MaterialKey key, const CustomShaderSplice& splice, ShaderText& text);
