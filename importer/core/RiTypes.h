// Basic types of the RenderMan Interface binding the importer records with,
// and its standard token constants.
#pragma once

#include <cstdint>

typedef float RtFloat;
typedef int RtInt;
// RtBoolean is short; RiIlluminate widens it to long before printing.
typedef short RtBoolean;
// Tokens are plain C string pointers. The same text can arrive as different pointers, so equality
// goes through RtStringEqual's text comparison rather than ==.
typedef const char* RtToken;
typedef void* RtPointer;
// Array typedefs decay to pointers in parameter lists, so a const RtPoint parameter is a pointer
// to three floats, and the callee cannot check its length.
typedef float RtPoint[3];
typedef float RtColor[3];
typedef float RtMatrix[4][4];
// RtBasis has the same 16-float layout as RtMatrix.
typedef float RtBasis[4][4];
// RtBound holds six floats.
typedef float RtBound[6];
// Light handles are counter values: the light-source procedures return the running RiLightHandles
// count, so the first named light gets the count after one increment.
typedef uint64_t RtLightHandle;
typedef uint64_t RtObjectHandle;
// Filters take four floats and return one. RtFilterName identifies them by comparing the pointer
// with the standard filters, never by calling them.
typedef RtFloat (*RtFilterFunc)(RtFloat, RtFloat, RtFloat, RtFloat);
typedef void (*RtFunc)();

// RI_NULL ends every variable parameter list. RiParams stops at the first null token, and the
// procedures that read a single pair skip the value read when the token is RI_NULL.
#define RI_NULL nullptr

// Standard token constants, in declaration order. Payloads store these
// constants themselves; comparisons go through RtStringEqual.
#define RI_STANDARD_TOKENS(X)                                                                                          \
    X(RI_FRAMEBUFFER, "framebuffer")                                                                                   \
    X(RI_FILE, "file") X(RI_RGB, "rgb") X(RI_RGBA, "rgba") X(RI_RGBZ, "rgbz") X(RI_RGBAZ, "rgbaz") X(RI_A, "a") X(     \
        RI_Z, "z") X(RI_AZ, "az") X(RI_PERSPECTIVE, "perspective") X(RI_ORTHOGRAPHIC, "orthographic")                  \
        X(RI_HIDDEN, "hidden") X(RI_PAINT, "paint") X(RI_CONSTANT, "constant") X(RI_SMOOTH, "smooth") X(               \
            RI_ORIGIN, "origin") X(RI_FLATNESS, "flatness") X(RI_MOTIONFACTOR, "motionfactor") X(RI_TRIMDEVIATION,     \
                                                                                                 "trimdeviation")      \
            X(RI_FOV, "fov") X(RI_AMBIENTLIGHT, "ambientlight") X(RI_POINTLIGHT, "pointlight") X(                      \
                RI_DISTANTLIGHT, "distantlight") X(RI_SPOTLIGHT, "spotlight") X(RI_INTENSITY, "intensity")             \
                X(RI_LIGHTCOLOR, "lightcolor") X(RI_FROM, "from") X(RI_TO, "to") X(RI_CONEANGLE, "coneangle") X(       \
                    RI_CONEDELTAANGLE, "conedeltaangle") X(RI_BEAMDISTRIBUTION, "beamdistribution")                    \
                    X(RI_MATTE, "matte") X(RI_METAL, "metal") X(RI_SHINYMETAL, "shinymetal") X(RI_PLASTIC, "plastic")  \
                        X(RI_PAINTEDPLASTIC, "paintedplastic") X(RI_KA, "Ka") X(RI_KD, "Kd") X(RI_KS, "Ks")            \
                            X(RI_ROUGHNESS, "roughness") X(RI_SPECULARCOLOR, "specularcolor") X(RI_KR, "Kr")           \
                                X(RI_TEXTURENAME, "texturename") X(RI_DEPTHCUE, "depthcue") X(RI_FOG, "fog")           \
                                    X(RI_BUMPY, "bumpy") X(RI_MINDISTANCE, "mindistance") X(                           \
                                        RI_MAXDISTANCE, "maxdistance") X(RI_BACKGROUND, "background")                  \
                                        X(RI_DISTANCE, "distance") X(RI_AMPLITUDE, "amplitude") X(                     \
                                            RI_RASTER, "raster") X(RI_SCREEN, "screen") X(RI_CAMERA, "camera")         \
                                            X(RI_WORLD, "world") X(RI_OBJECT, "object") X(RI_INSIDE, "inside") X(      \
                                                RI_OUTSIDE, "outside") X(RI_LH, "lh") X(RI_RH, "rh") X(RI_P, "P")      \
                                                X(RI_PZ, "Pz") X(RI_PW, "Pw") X(RI_N, "N") X(RI_NP, "Np")              \
                                                    X(RI_CS, "Cs") X(RI_OS, "Os") X(RI_S, "s") X(RI_T, "t") X(         \
                                                        RI_ST, "st") X(RI_BILINEAR, "bilinear")                        \
                                                        X(RI_BICUBIC, "bicubic") X(RI_PRIMITIVE, "primitive") X(       \
                                                            RI_INTERSECTION, "intersection") X(RI_UNION, "union")      \
                                                            X(RI_DIFFERENCE, "difference") X(RI_PERIODIC, "periodic")  \
                                                                X(RI_NONPERIODIC, "nonperiodic") X(RI_CLAMP, "clamp")  \
                                                                    X(RI_BLACK, "black") X(RI_IGNORE, "ignore")        \
                                                                        X(RI_PRINT, "print") X(RI_ABORT, "abort") X(   \
                                                                            RI_HANDLER, "handler") X(RI_COMMENT, "#")  \
                                                                            X(RI_STRUCTURE, "##")                      \
                                                                                X(RI_IDENTIFIER, "identifier") X(      \
                                                                                    RI_NAME, "name")                   \
                                                                                    X(RI_SHADINGGROUP, "shadinggroup") \
                                                                                        X(RI_X, "x") X(RI_Y, "y")      \
                                                                                            X(RI_ANGLE, "angle")

// Each list entry expands to one declaration: X(RI_P, "P") becomes extern const RtToken RI_P; and
// the text argument is dropped in this expansion.
#define RI_DECLARE_TOKEN(name, text) extern const RtToken name;
// Since payloads keep these exact pointers, RtStringEqual's pointer test matches them before any
// text comparison.
RI_STANDARD_TOKENS(RI_DECLARE_TOKEN)
#undef RI_DECLARE_TOKEN
