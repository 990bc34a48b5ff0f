/*
 * Builds a vertex layout by placing attributes one after another, each at the stride reached so
 * far.
 */
#include <bgfx/bgfx.h>

namespace bgfx {

namespace {

uint16_t attribTypeSize(AttribType::Enum type)
{
    switch (type) {
    case AttribType::Uint8:
        return 1;
    case AttribType::Int16:
        return 2;
    // Every other type counts as four bytes.
    default:
        return 4;
    }
}

} // namespace

VertexLayout& VertexLayout::begin()
{
    *this = VertexLayout();
    return *this;
}

VertexLayout& VertexLayout::add(Attrib::Enum attrib, uint8_t num, AttribType::Enum type, bool normalized, bool asInt)
{
    // Invalid attributes, and counts outside 1 to 4, are ignored. Three floats followed by four
    // Uint8 give offsets 0 and 12 and a stride of 16.
    if (attrib < 0 || attrib >= Attrib::Count || num < 1 || num > 4 || type < 0 || type >= AttribType::Count)
        return *this;
    Element& element = elements_[attrib];
    element.num = num;
    element.type = type;
    element.normalized = normalized;
    element.asInt = asInt;
    element.offset = stride_;
    stride_ += num * attribTypeSize(type);
    return *this;
}

void VertexLayout::end()
{
}

} // namespace bgfx
