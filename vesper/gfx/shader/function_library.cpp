// The WGSL functions every VX module carries: guarded storage reads in the
// console's byte order, attribute fetches with fixed-point scaling, colour
// formats, and the 8-bit wrap of unclamped TEV results.
#include "gfx/shader/generator.h"

namespace vesper::gfx::shader::detail {
namespace {

// Supplies a fixed block of WGSL text that treats a storage buffer as an array of 32-bit words
// addressed by byte offset. Reads go down through layers: the fetch functions call the raw
// fetches, those call the sized loads, and these end in load_word, which returns 0 for an index
// past the end of the array. Bytes are swapped on the way back up when le is false, and only then
// are values sign-extended, scaled or normalised to float. The wrap functions at the end stand
// apart and touch no buffer. The text takes nothing from the shader config.
constexpr const char* kLibrary = R"(fn bswap32(v: u32, le: bool) -> u32 {
    if (le) { return v; }
    return (v >> 24u) | ((v >> 8u) & 0xff00u) | ((v << 8u) & 0xff0000u) | (v << 24u);
}
fn bswap16(v: u32, le: bool) -> u32 {
    if (le) { return v; }
    return ((v >> 8u) & 0xffu) | ((v & 0xffu) << 8u);
}
fn load_word(p: ptr<storage, array<u32>>, i: u32) -> u32 {
    if (i < arrayLength(p)) { return (*p)[i]; }
    return 0u;
}
fn load_u8(p: ptr<storage, array<u32>>, o: u32) -> u32 {
    return (load_word(p, o >> 2u) >> ((o & 3u) * 8u)) & 0xffu;
}
fn load_u32_raw(p: ptr<storage, array<u32>>, o: u32) -> u32 {
    let sh = (o & 3u) * 8u;
    let lo = load_word(p, o >> 2u);
    if (sh == 0u) { return lo; }
    let hi = load_word(p, (o >> 2u) + 1u);
    return (lo >> sh) | (hi << (32u - sh));
}
fn load_u16(p: ptr<storage, array<u32>>, o: u32, le: bool) -> u32 {
    return bswap16(load_u32_raw(p, o) & 0xffffu, le);
}
fn load_u24(p: ptr<storage, array<u32>>, o: u32, le: bool) -> u32 {
    let v = load_u32_raw(p, o) & 0xffffffu;
    if (le) { return v; }
    return ((v & 0xffu) << 16u) | (v & 0xff00u) | ((v >> 16u) & 0xffu);
}
fn load_u32(p: ptr<storage, array<u32>>, o: u32, le: bool) -> u32 {
    return bswap32(load_u32_raw(p, o), le);
}
fn load_f32(p: ptr<storage, array<u32>>, o: u32, le: bool) -> f32 {
    return bitcast<f32>(load_u32(p, o, le));
}
fn raw_fetch_u8_1(p: ptr<storage, array<u32>>, o: u32) -> u32 { return load_u8(p, o); }
fn raw_fetch_u8_2(p: ptr<storage, array<u32>>, o: u32) -> vec2u {
    return vec2u(load_u8(p, o), load_u8(p, o + 1u));
}
fn raw_fetch_u8_3(p: ptr<storage, array<u32>>, o: u32) -> vec3u {
    return vec3u(load_u8(p, o), load_u8(p, o + 1u), load_u8(p, o + 2u));
}
fn raw_fetch_u8_4(p: ptr<storage, array<u32>>, o: u32) -> vec4u {
    return vec4u(load_u8(p, o), load_u8(p, o + 1u), load_u8(p, o + 2u), load_u8(p, o + 3u));
}
fn raw_fetch_u16_1(p: ptr<storage, array<u32>>, o: u32, le: bool) -> u32 { return load_u16(p, o, le); }
fn raw_fetch_u16_2(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec2u {
    return vec2u(load_u16(p, o, le), load_u16(p, o + 2u, le));
}
fn raw_fetch_u16_3(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec3u {
    return vec3u(load_u16(p, o, le), load_u16(p, o + 2u, le), load_u16(p, o + 4u, le));
}
fn raw_fetch_u16_4(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec4u {
    return vec4u(load_u16(p, o, le), load_u16(p, o + 2u, le), load_u16(p, o + 4u, le), load_u16(p, o + 6u, le));
}
fn raw_fetch_f32_1(p: ptr<storage, array<u32>>, o: u32, le: bool) -> f32 { return load_f32(p, o, le); }
fn raw_fetch_f32_2(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec2f {
    return vec2f(load_f32(p, o, le), load_f32(p, o + 4u, le));
}
fn raw_fetch_f32_3(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec3f {
    return vec3f(load_f32(p, o, le), load_f32(p, o + 4u, le), load_f32(p, o + 8u, le));
}
fn raw_fetch_f32_4(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec4f {
    return vec4f(load_f32(p, o, le), load_f32(p, o + 4u, le), load_f32(p, o + 8u, le), load_f32(p, o + 12u, le));
}
fn fx_scale(frac: u32) -> f32 { return f32(1u << (frac & 31u)); }
fn sx8(v: u32) -> f32 { return f32(bitcast<i32>(v << 24u) >> 24u); }
fn sx16(v: u32) -> f32 { return f32(bitcast<i32>(v << 16u) >> 16u); }
fn fetch_u8_1(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> f32 {
    return f32(raw_fetch_u8_1(p, o)) / fx_scale(frac);
}
fn fetch_s8_1(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> f32 {
    return sx8(raw_fetch_u8_1(p, o)) / fx_scale(frac);
}
fn fetch_u8_2(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec2f {
    return vec2f(raw_fetch_u8_2(p, o)) / fx_scale(frac);
}
fn fetch_s8_2(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec2f {
    let v = raw_fetch_u8_2(p, o);
    return vec2f(sx8(v.x), sx8(v.y)) / fx_scale(frac);
}
fn fetch_u8_3(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec3f {
    return vec3f(raw_fetch_u8_3(p, o)) / fx_scale(frac);
}
fn fetch_s8_3(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec3f {
    let v = raw_fetch_u8_3(p, o);
    return vec3f(sx8(v.x), sx8(v.y), sx8(v.z)) / fx_scale(frac);
}
fn fetch_u8_4(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec4f {
    return vec4f(raw_fetch_u8_4(p, o)) / fx_scale(frac);
}
fn fetch_s8_4(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec4f {
    let v = raw_fetch_u8_4(p, o);
    return vec4f(sx8(v.x), sx8(v.y), sx8(v.z), sx8(v.w)) / fx_scale(frac);
}
fn fetch_u16_1(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> f32 {
    return f32(raw_fetch_u16_1(p, o, le)) / fx_scale(frac);
}
fn fetch_s16_1(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> f32 {
    return sx16(raw_fetch_u16_1(p, o, le)) / fx_scale(frac);
}
fn fetch_u16_2(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec2f {
    return vec2f(raw_fetch_u16_2(p, o, le)) / fx_scale(frac);
}
fn fetch_s16_2(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec2f {
    let v = raw_fetch_u16_2(p, o, le);
    return vec2f(sx16(v.x), sx16(v.y)) / fx_scale(frac);
}
fn fetch_u16_3(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec3f {
    return vec3f(raw_fetch_u16_3(p, o, le)) / fx_scale(frac);
}
fn fetch_s16_3(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec3f {
    let v = raw_fetch_u16_3(p, o, le);
    return vec3f(sx16(v.x), sx16(v.y), sx16(v.z)) / fx_scale(frac);
}
fn fetch_u16_4(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec4f {
    return vec4f(raw_fetch_u16_4(p, o, le)) / fx_scale(frac);
}
fn fetch_s16_4(p: ptr<storage, array<u32>>, o: u32, frac: u32, le: bool) -> vec4f {
    let v = raw_fetch_u16_4(p, o, le);
    return vec4f(sx16(v.x), sx16(v.y), sx16(v.z), sx16(v.w)) / fx_scale(frac);
}
fn fetch_f32_1(p: ptr<storage, array<u32>>, o: u32, le: bool) -> f32 { return raw_fetch_f32_1(p, o, le); }
fn fetch_f32_2(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec2f { return raw_fetch_f32_2(p, o, le); }
fn fetch_f32_3(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec3f { return raw_fetch_f32_3(p, o, le); }
fn fetch_f32_4(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec4f { return raw_fetch_f32_4(p, o, le); }
fn fetch_rgb565(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec4f {
    let v = load_u16(p, o, le);
    return vec4f(f32((v >> 11u) & 31u) / 31.0, f32((v >> 5u) & 63u) / 63.0, f32(v & 31u) / 31.0, 1.0);
}
fn fetch_rgb8(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec4f {
    return vec4f(vec3f(raw_fetch_u8_3(p, o)) / 255.0, 1.0);
}
fn fetch_rgbx8(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec4f {
    return vec4f(vec3f(raw_fetch_u8_3(p, o)) / 255.0, 1.0);
}
fn fetch_rgba4(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec4f {
    let v = load_u16(p, o, le);
    return vec4f(f32((v >> 12u) & 15u), f32((v >> 8u) & 15u), f32((v >> 4u) & 15u), f32(v & 15u)) / 15.0;
}
fn fetch_rgba6(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec4f {
    let v = load_u24(p, o, le);
    return vec4f(f32((v >> 18u) & 63u), f32((v >> 12u) & 63u), f32((v >> 6u) & 63u), f32(v & 63u)) / 63.0;
}
fn fetch_rgba8(p: ptr<storage, array<u32>>, o: u32, le: bool) -> vec4f {
    return vec4f(raw_fetch_u8_4(p, o)) / 255.0;
}
fn tev_overflow_f32(v: f32) -> f32 {
    let x = v * 255.0;
    return (x - floor(x / 256.0) * 256.0) / 255.0;
}
fn tev_overflow_vec3f(v: vec3f) -> vec3f {
    let x = v * 255.0;
    return (x - floor(x / 256.0) * 256.0) / 255.0;
}
fn tev_overflow_vec4f(v: vec4f) -> vec4f {
    let x = v * 255.0;
    return (x - floor(x / 256.0) * 256.0) / 255.0;
}
)";

}  // namespace

// Returns a pointer to a string literal, so it stays valid for the life of the process and the
// caller must not free it. module_text appends this text after the enable directives, which WGSL
// requires ahead of all declarations, so no enable may be placed inside the library. The C++
// compiler does not look into the literal: a WGSL mistake there shows up only when a module is
// compiled.
const char* function_library() { return kLibrary; }

}  // namespace vesper::gfx::shader::detail
