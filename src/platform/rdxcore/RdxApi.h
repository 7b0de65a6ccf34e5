#pragma once
// The interface of rdxcore, the game's graphics library: a software 2D
// renderer presenting through SDL2, loaded by the program at run time.
//
// The program binds every entry by its exported name (see 2DLib/rdx2d), so
// this header is the one contract between both sides: the records passed by
// pointer and the list of all 191 entries with their signatures. The library
// declares and defines each entry from the same list, so a signature that
// drifts does not compile.
//
// Conventions of every entry:
// - Handles are 32-bit ints; 0 means none. Textures, clippers, fonts and
//   faces each count from 1.
// - Render targets and sources: a texture handle, or one of the surfaces
//   kRdxBackBuffer (-1), kRdxScreen (-3) and kRdxBackBufferTexture (-4, the
//   back buffer addressed as a texture, e.g. to lock it).
// - Rectangles are {left, top, right, bottom} with right and bottom
//   exclusive. Fills and blits take (x, y, width, height).
// - Colours are 32-bit ARGB (0xAARRGGBB). 32-bit pixels are stored as such
//   in native byte order; 8-bit pixels index a 256-entry ARGB palette.
// - Text is zero-terminated UTF-16; text is drawn with its baseline at y.

#include <cstddef>
#include <cstdint>

#if defined(RDXCORE_BUILD)
#define RDX_EXPORT __attribute__((visibility("default")))
#else
#define RDX_EXPORT
#endif

inline constexpr int kRdxBackBuffer = -1;
inline constexpr int kRdxScreen = -3;
inline constexpr int kRdxBackBufferTexture = -4;

// rdx_CreateMemoryTexture formats: the low byte picks the pixel size, the
// remaining bits are texture flags as for loading.
inline constexpr unsigned kRdxFormatArgb32 = 3;
inline constexpr unsigned kRdxFormatIndexed8 = 35;

// Texture flags (loading, rdx_ChangeTextureFlags). Bit 0 marks a texture of
// the interface; 0x3 asks for filtering, which the software renderer does not
// do; 0x4 (set by 0x7) makes pixels of the colour key transparent; 0x10 uses
// the picture's own alpha (without it every pixel is opaque); 0x8000 marks a
// mask picture. Bits 24..26 are the texture's own blend mode.
inline constexpr unsigned kRdxFlagColorKey = 0x4;
inline constexpr unsigned kRdxFlagAlpha = 0x10;
inline constexpr unsigned kRdxFlagMask = 0x8000;
inline constexpr unsigned kRdxBlendShift = 24;
inline constexpr unsigned kRdxBlendBits = 0x7000000;

// Blend modes (rdx_SetBlendMode, and the texture's bits 24..26). Mode 0, the
// start value, lets each texture blend by its own bits; any other mode
// overrides them. Fills and lines blend by alpha in modes 0 and 1.
enum RdxBlendMode : int {
    kRdxBlendTexture = 0,
    kRdxBlendNormal = 1,
    kRdxBlendMultiply = 2,
    kRdxBlendAdd = 3,
    kRdxBlendAverage = 4,
};

// 2D clipping modes: bit 0 clips to the clip rectangle, bit 1 to the active
// clipper's region. Drawing never leaves the destination in any mode.
inline constexpr int kRdxClipRect = 1;
inline constexpr int kRdxClipRegion = 2;

// rdx_LockTexture access modes.
inline constexpr int kRdxLockRead = 1;
inline constexpr int kRdxLockWrite = 2;

// rdx_DrawTrueTypeTextUnicode draw flag.
inline constexpr int kRdxTextMeasure = 0;
inline constexpr int kRdxTextDraw = 1;

// rdx_CreateTrueTypeFontFace flag: smooth (anti-aliased) glyphs. Without it
// glyphs are hinted strongly for small sizes, still anti-aliased.
inline constexpr unsigned kRdxFaceSmooth = 0x2;

struct RdxRect {
    int32_t left, top, right, bottom;
};

// A screen mode: width, height, colour depth (16 or 32) and two values the
// program never sets.
struct RdxMode {
    int32_t width, height, depth;
    int32_t reserved0, reserved1;
};

struct RdxTextureInfo {
    int32_t width, height;
    int32_t handle;         // the handle with which the picture is drawn
    int32_t bitsPerPixel;   // 8 or 32
    uint32_t flags;
};

struct RdxLockInfo {
    void* pixels;
    int32_t pitch;          // bytes from one row to the next
    uint32_t* palette;      // 256 ARGB entries for 8-bit pictures, else null
    int32_t width, height;
    int32_t bitsPerPixel;
};

struct RdxProjectionData {
    float hScale, vScale, nearZ, farZ, hCenter, vCenter;
};

// Flag word of a 3D object: the low three bits are its Euler axis order
// (0..5), kRdxObjectHidden keeps it out of the 3D pass, kRdxObjectCursor
// marks the object the pointer stands for.
inline constexpr uint32_t kRdxObjectOrderMask = 0x7;
inline constexpr uint32_t kRdxObjectHidden = 0x10;
inline constexpr uint32_t kRdxObjectCursor = 0x8000;

// A 3D object of the library, shared with the program, which turns, places,
// hides and projects it while the library draws it in its 3D pass. Matrices
// are three rows of four floats; the fourth float of a row is no part of the
// 3×3 matrix. Angles are radians: a about x, b about y, c about z.
struct RdxObject {
    RdxObject* target;          // the object it faces
    float angleA, angleB, angleC;
    float orientation[3][4];
    float secondMatrix[3][4];
    float view[3];              // position in view space; view[2] is the depth
    float world[3];
    uint32_t flags;
    float radius;
};

// Where the library reads the files named to its texture and font entries
// while rdx_SetArchive has set one (the program's archive container adapts
// itself to this). Files it does not hold are read from the working folder.
struct RdxFileSource {
    void* user;
    // Reads a whole file: returns non-zero and a buffer that FreeData frees.
    int (*ReadFile)(void* user, const char* name, void** data, size_t* size);
    void (*FreeData)(void* user, void* data);
};

// Every entry: X(kind, return type, name, parameters, arguments).
// kind: IMPL — the library does it, the program calls it through a wrapper;
//       STUB — nothing in the game calls it: returns its failure value (0, none);
//       BOUND — bound but never called by the program (no wrapper): the
//               library's text entries, which the program's own text
//               operations replace, and two diagnostics.
// Families in this order: device, screen and frame (21); textures (29);
// 2D drawing (26); clipping (22); text and fonts (21); 3D scene (43);
// 3D primitives and render state (29).
#define RDX_ENTRY_LIST(X)                                                                                              \
    X(IMPL, int, rdx_InitHardware, (), ())                                                                             \
    X(STUB, int, rdx_InitHardware_vid, (void* device), (device))                                                       \
    X(IMPL, int, rdx_InitScreen, (void* window, int fullScreen, const char* adapter, const RdxMode* mode),             \
      (window, fullScreen, adapter, mode))                                                                             \
    X(STUB, int, rdx_DestroyActiveScreen, (), ())                                                                      \
    X(IMPL, int, rdx_SwitchScreenMode, (const RdxMode* mode), (mode))                                                  \
    X(STUB, int, rdx_SwitchActiveScreen, (int screen), (screen))                                                       \
    X(IMPL, int, rdx_SetScreenDimensions, (int x, int y, int width, int height, float nearZ, float farZ),              \
      (x, y, width, height, nearZ, farZ))                                                                              \
    X(STUB, int, rdx_CheckWindowSize, (), ())                                                                          \
    X(STUB, int, rdx_GetAdapterInfos, (void* infos, int max), (infos, max))                                            \
    X(STUB, int, rdx_GetDllInfo, (void* info), (info))                                                                 \
    X(STUB, int, rdx_GetState, (int what), (what))                                                                     \
    X(STUB, int, rdx_GetCursorData, (void* data), (data))                                                              \
    X(STUB, int, rdx_Flip, (int flags), (flags))                                                                       \
    X(IMPL, int, rdx_SwapBuffer, (int flags), (flags))                                                                 \
    X(STUB, int, rdx_OffscreenToFront, (), ())                                                                         \
    X(STUB, int, rdx_OffscreenToFront_RC, (const RdxRect* rect), (rect))                                               \
    X(IMPL, int, rdx_GrabScreen, (int flags, const char* fileName), (flags, fileName))                                 \
    X(STUB, int, rdx_Wait, (int ms), (ms))                                                                             \
    X(IMPL, int, rdx_MessageBox, (const char* text), (text))                                                           \
    X(IMPL, int, rdx_CleanUp, (), ())                                                                                  \
    X(IMPL, int, rdx_ShotDown, (), ())                                                                                 \
    X(STUB, int, rdx_CreateHardwareTexture, (int width, int height, unsigned format), (width, height, format))         \
    X(IMPL, int, rdx_CreateMemoryTexture, (int width, int height, unsigned format), (width, height, format))           \
    X(STUB, int, rdx_CreateTexture, (int width, int height, unsigned format), (width, height, format))                 \
    X(STUB, int, rdx_CreateTextureStart, (int width, int height, unsigned format), (width, height, format))            \
    X(STUB, int, rdx_CreateTextureFinish, (int texture), (texture))                                                    \
    X(IMPL, int, rdx_LoadMemoryTexture, (const char* file, unsigned flags), (file, flags))                             \
    X(IMPL, int, rdx_LoadTexture, (const char* file, unsigned flags), (file, flags))                                   \
    X(IMPL, int, rdx_LoadTextureFromMem, (const void* data, int size, unsigned flags), (data, size, flags))            \
    X(IMPL, int, rdx_LoadTextureImage, (const char* file, unsigned flags), (file, flags))                              \
    X(IMPL, int, rdx_FreeTextureImage, (int texture), (texture))                                                       \
    X(STUB, int, rdx_ReLoadMemoryTexture, (int texture, const char* file, unsigned flags), (texture, file, flags))     \
    X(STUB, int, rdx_ReLoadTexture, (int texture, const char* file, unsigned flags), (texture, file, flags))           \
    X(IMPL, int, rdx_FreeMemoryTexture, (int texture), (texture))                                                      \
    X(IMPL, int, rdx_FreeTexture, (int texture), (texture))                                                            \
    X(STUB, int, rdx_FreeHardwareTexture, (int texture), (texture))                                                    \
    X(STUB, int, rdx_FreeAllTextures, (), ())                                                                          \
    X(BOUND, int, rdx_ReportUnfreedTextures, (), ())                                                                   \
    X(STUB, int, rdx_GetTexture, (const char* name), (name))                                                           \
    X(IMPL, int, rdx_GetTextureInfo, (int texture, RdxTextureInfo* info), (texture, info))                             \
    X(IMPL, void*, rdx_LockTexture, (int texture, RdxLockInfo* info, int mode), (texture, info, mode))                 \
    X(IMPL, int, rdx_UnlockTexture, (int texture), (texture))                                                          \
    X(IMPL, int, rdx_PrefetchTexture, (int texture), (texture))                                                        \
    X(STUB, int, rdx_SaveTexture, (int texture, const char* file), (texture, file))                                    \
    X(IMPL, int, rdx_ChangePalette, (int texture, const uint32_t* palette), (texture, palette))                        \
    X(IMPL, unsigned, rdx_ChangeTextureFlags, (int texture, unsigned flags), (texture, flags))                         \
    X(STUB, int, rdx_SetTextureDetail, (int detail), (detail))                                                         \
    X(STUB, int, rdx_SetMaxMipMapCount, (int count), (count))                                                          \
    X(STUB, int, rdx_GetLocalTextureList, (int* handles, int max), (handles, max))                                     \
    X(IMPL, void*, rdx_SetArchive, (void* archive), (archive))                                                         \
    X(IMPL, int, rdx_SetRenderDest, (int target), (target))                                                            \
    X(IMPL, int, rdx_SetRenderSource, (int source), (source))                                                          \
    X(IMPL, uint32_t, rdx_SetConstantColor, (uint32_t argb), (argb))                                                   \
    X(IMPL, uint32_t, rdx_GetConstantColor, (), ())                                                                    \
    X(IMPL, int, rdx_SetBlendMode, (int mode), (mode))                                                                 \
    X(IMPL, uint32_t, rdx_SetColorKey, (uint32_t key), (key))                                                          \
    X(IMPL, uint32_t, rdx_GetColorKey, (int texture), (texture))                                                       \
    X(STUB, int, rdx_SetImageFilter, (int filter), (filter))                                                           \
    X(STUB, int, rdx_SetMonoFilterRamp, (uint32_t from, uint32_t to), (from, to))                                      \
    X(IMPL, int, rdx_DrawBitmapRect, (int sx, int sy, int dx, int dy, int width, int height),                          \
      (sx, sy, dx, dy, width, height))                                                                                 \
    X(IMPL, int, rdx_DrawBitmapRectWithAlphaMask, (int mask, int sx, int sy, int dx, int dy, int width, int height),   \
      (mask, sx, sy, dx, dy, width, height))                                                                           \
    X(IMPL, int, rdx_StretchBitmapRect,                                                                                \
      (int sx, int sy, int dx, int dy, int sourceWidth, int sourceHeight, int destWidth, int destHeight),              \
      (sx, sy, dx, dy, sourceWidth, sourceHeight, destWidth, destHeight))                                              \
    X(STUB, int, rdx_DrawIsoTile, (int x, int y, int tile), (x, y, tile))                                              \
    X(STUB, int, rdx_DrawBackdrop, (int texture), (texture))                                                           \
    X(IMPL, int, rdx_Blt, (const RdxRect* source, int dx, int dy), (source, dx, dy))                                   \
    X(IMPL, int, rdx_Blt_RC, (int flags), (flags))                                                                     \
    X(IMPL, int, rdx_FillSolidRect, (int x, int y, int width, int height), (x, y, width, height))                      \
    X(IMPL, int, rdx_DrawLine, (float x1, float y1, float x2, float y2), (x1, y1, x2, y2))                             \
    X(STUB, int, rdx_2dPoly, (const void* vertices, int count), (vertices, count))                                     \
    X(STUB, int, rdx_2dPoly_COL, (const void* vertices, int count), (vertices, count))                                 \
    X(STUB, int, rdx_2dPoly_COLUV, (const void* vertices, int count), (vertices, count))                               \
    X(STUB, int, rdx_2dPoly_UV, (const void* vertices, int count), (vertices, count))                                  \
    X(STUB, int, rdx_2dPoly_indexed_dw, (const void* vertices, const uint32_t* indices, int count),                    \
      (vertices, indices, count))                                                                                      \
    X(STUB, int, rdx_2dPoly_COL_indexed_dw, (const void* vertices, const uint32_t* indices, int count),                \
      (vertices, indices, count))                                                                                      \
    X(STUB, int, rdx_2dPoly_COLUV_indexed_dw, (const void* vertices, const uint32_t* indices, int count),              \
      (vertices, indices, count))                                                                                      \
    X(STUB, int, rdx_2dPoly_UV_indexed_dw, (const void* vertices, const uint32_t* indices, int count),                 \
      (vertices, indices, count))                                                                                      \
    X(IMPL, int, rdx_GetRectClipper, (), ())                                                                           \
    X(IMPL, int, rdx_CreateClipper, (), ())                                                                            \
    X(IMPL, int, rdx_CopyClipper, (int dest, int source), (dest, source))                                              \
    X(IMPL, int, rdx_FreeRectClipper, (int clipper), (clipper))                                                        \
    X(IMPL, int, rdx_FreeClipper, (int clipper), (clipper))                                                            \
    X(IMPL, int, rdx_SetActiveClipper, (int clipper), (clipper))                                                       \
    X(STUB, int, rdx_GetActiveClipperInfo, (void* info), (info))                                                       \
    X(IMPL, int, rdx_ResetClipper, (), ())                                                                             \
    X(IMPL, int, rdx_Set2dClippingMode, (int mode), (mode))                                                            \
    X(IMPL, int, rdx_Get2dClippingMode, (), ())                                                                        \
    X(IMPL, int, rdx_SetClipRect, (int left, int top, int right, int bottom), (left, top, right, bottom))              \
    X(IMPL, int, rdx_SetClipRect_4i, (int left, int top, int right, int bottom), (left, top, right, bottom))           \
    X(IMPL, int, rdx_SetClipRect_r, (const RdxRect* rect), (rect))                                                     \
    X(STUB, int, rdx_GetClipRect_4i, (int* left, int* top, int* right, int* bottom), (left, top, right, bottom))       \
    X(IMPL, int, rdx_GetClipRect_r, (RdxRect * rect), (rect))                                                          \
    X(IMPL, int, rdx_AddClipRect_4i, (int left, int top, int right, int bottom), (left, top, right, bottom))           \
    X(IMPL, int, rdx_AddClipRect_r, (const RdxRect* rect), (rect))                                                     \
    X(IMPL, int, rdx_SubClipRect_4i, (int left, int top, int right, int bottom), (left, top, right, bottom))           \
    X(IMPL, int, rdx_SubClipRect_r, (const RdxRect* rect), (rect))                                                     \
    X(IMPL, int, rdx_IsRectInClippingRegion, (const RdxRect* rect), (rect))                                            \
    X(STUB, int, rdx_IsRectInClippingRegion_4i, (int left, int top, int right, int bottom),                            \
      (left, top, right, bottom))                                                                                      \
    X(STUB, int, rdx_IsRectInClippingRegion_r, (const RdxRect* rect), (rect))                                          \
    X(BOUND, int, rdx_DrawText, (int x, int y, const char* text), (x, y, text))                                        \
    X(BOUND, int, rdx_DrawText_Rect, (int x, int y, const RdxRect* clip, const char* text), (x, y, clip, text))        \
    X(BOUND, int, rdx_SetTextMode, (int mode), (mode))                                                                 \
    X(BOUND, int, rdx_SetFont, (int font), (font))                                                                     \
    X(BOUND, int, rdx_StrLen, (const char* text), (text))                                                              \
    X(STUB, int, rdx_GetCharInfo, (int font, int ch, void* info), (font, ch, info))                                    \
    X(STUB, int, rdx_SetCharInfo, (int font, int ch, const void* info), (font, ch, info))                              \
    X(STUB, int, rdx_FreeFont, (int font), (font))                                                                     \
    X(STUB, int, rdx_MemoryFont_CreateFixed, (int texture, int width, int height), (texture, width, height))           \
    X(STUB, int, rdx_MemoryFont_CreateKerning, (int texture, const void* table), (texture, table))                     \
    X(STUB, int, rdx_MemoryFont_CreateProportional, (int texture, const void* widths), (texture, widths))              \
    X(STUB, int, rdx_DrawHardwareText, (int font, int x, int y, const char* text), (font, x, y, text))                 \
    X(STUB, int, rdx_SetHardwareTextScale, (float sx, float sy), (sx, sy))                                             \
    X(IMPL, int, rdx_CreateTrueTypeFont, (const char* file, int param), (file, param))                                 \
    X(IMPL, int, rdx_FreeTrueTypeFont, (int font), (font))                                                             \
    X(IMPL, int, rdx_CreateTrueTypeFontFace, (int font, int width, int height, unsigned flags),                        \
      (font, width, height, flags))                                                                                    \
    X(IMPL, int, rdx_FreeTrueTypeFontFace, (int face), (face))                                                         \
    X(STUB, int, rdx_DrawTrueTypeText, (int face, int x, int y, const char* text, RdxRect* rect, int draw),            \
      (face, x, y, text, rect, draw))                                                                                  \
    X(IMPL, int, rdx_DrawTrueTypeTextUnicode, (int face, int x, int y, const char16_t* text, RdxRect* rect, int draw), \
      (face, x, y, text, rect, draw))                                                                                  \
    X(STUB, int, rdx_ClipTrueTypeText, (int face, int x, int y, const char* text, const RdxRect* clip, int draw),      \
      (face, x, y, text, clip, draw))                                                                                  \
    X(IMPL, int, rdx_ClipTrueTypeTextUnicode,                                                                          \
      (int face, int x, int y, const char16_t* text, const RdxRect* clip, int draw), (face, x, y, text, clip, draw))   \
    X(IMPL, int, rdx_Begin3D, (), ())                                                                                  \
    X(IMPL, int, rdx_Finish3D, (), ())                                                                                 \
    X(IMPL, int, rdx_ClearBuffer, (int flags, uint32_t color, float z), (flags, color, z))                             \
    X(IMPL, int, rdx_DrawScene, (int flags), (flags))                                                                  \
    X(STUB, int, rdx_DrawSingleObject, (int object), (object))                                                         \
    X(STUB, int, rdx_CreateWorld, (), ())                                                                              \
    X(STUB, int, rdx_SetActiveWorld, (int world), (world))                                                             \
    X(STUB, int, rdx_FreeWorld, (int world), (world))                                                                  \
    X(STUB, int, rdx_LoadObject, (const char* file, unsigned flags), (file, flags))                                    \
    X(STUB, int, rdx_FreeObject, (int object), (object))                                                               \
    X(STUB, int, rdx_FreeAllObjects, (), ())                                                                           \
    X(STUB, int, rdx_CloneObject, (int object), (object))                                                              \
    X(STUB, int, rdx_AddChildObject, (int parent, int child), (parent, child))                                         \
    X(STUB, int, rdx_RemoveChildObject, (int parent, int child), (parent, child))                                      \
    X(STUB, int, rdx_AddNullObject, (int parent), (parent))                                                            \
    X(STUB, int, rdx_LoadZObject, (const char* file, unsigned flags), (file, flags))                                   \
    X(STUB, int, rdx_FreeZObject, (int object), (object))                                                              \
    X(STUB, int, rdx_AddZObjectToObject, (int object, int zobject), (object, zobject))                                 \
    X(STUB, int, rdx_RemoveZObject, (int object, int zobject), (object, zobject))                                      \
    X(BOUND, int, rdx_RecalcHirarchy, (int object), (object))                                                          \
    X(STUB, int, rdx_LoadQuillMesh, (const char* file), (file))                                                        \
    X(STUB, int, rdx_DrawQuillMesh, (int mesh), (mesh))                                                                \
    X(STUB, int, rdx_FreeQuillMesh, (int mesh), (mesh))                                                                \
    X(STUB, int, rdx_DrawMesh, (int mesh), (mesh))                                                                     \
    X(STUB, int, rdx_AddDirectionalLight, (float x, float y, float z), (x, y, z))                                      \
    X(STUB, int, rdx_AddPointLight, (float x, float y, float z, float range), (x, y, z, range))                        \
    X(STUB, int, rdx_RemoveLight, (int light), (light))                                                                \
    X(STUB, int, rdx_SetLightColor, (int light, uint32_t color), (light, color))                                       \
    X(STUB, int, rdx_SetLightColorAmbient, (uint32_t color), (color))                                                  \
    X(STUB, int, rdx_SetLightDirection, (int light, float x, float y, float z), (light, x, y, z))                      \
    X(STUB, int, rdx_SetLightPosition, (int light, float x, float y, float z), (light, x, y, z))                       \
    X(STUB, int, rdx_3dTrans_FromObject, (int object), (object))                                                       \
    X(STUB, int, rdx_3dTrans_LoadIdentityMatrix, (), ())                                                               \
    X(STUB, int, rdx_3dTrans_LoadMatrix, (const float* matrix), (matrix))                                              \
    X(STUB, int, rdx_3dTrans_SetPivotPoint, (float x, float y, float z), (x, y, z))                                    \
    X(STUB, int, rdx_3dTrans_SetTranslation, (float x, float y, float z), (x, y, z))                                   \
    X(STUB, int, rdx_3dTrans_SetLightMatrix, (const float* matrix), (matrix))                                          \
    X(IMPL, int, rdx_GetProjectionData, (RdxProjectionData * data), (data))                                            \
    X(STUB, int, rdx_RotatePointBuffer, (float* points, int count, const float* matrix), (points, count, matrix))      \
    X(STUB, int, rdx_Set3DOrigin, (float x, float y), (x, y))                                                          \
    X(STUB, int, rdx_SetYAxis, (int direction), (direction))                                                           \
    X(IMPL, int, rdx_SetZoomFactor, (float h, float v, float z), (h, v, z))                                            \
    X(STUB, int, rdx_IsBBoxVisible, (const float* box), (box))                                                         \
    X(STUB, int, rdx_3dLine, (const void* vertices), (vertices))                                                       \
    X(STUB, int, rdx_3dLine_COL, (const void* vertices), (vertices))                                                   \
    X(STUB, int, rdx_3dPoly, (const void* vertices, int count), (vertices, count))                                     \
    X(STUB, int, rdx_3dPoly_COL, (const void* vertices, int count), (vertices, count))                                 \
    X(STUB, int, rdx_3dPoly_COLUV, (const void* vertices, int count), (vertices, count))                               \
    X(STUB, int, rdx_3dPoly_UV, (const void* vertices, int count), (vertices, count))                                  \
    X(STUB, int, rdx_3dPoly_indexed_dw, (const void* vertices, const uint32_t* indices, int count),                    \
      (vertices, indices, count))                                                                                      \
    X(STUB, int, rdx_3dPoly_COL_indexed_dw, (const void* vertices, const uint32_t* indices, int count),                \
      (vertices, indices, count))                                                                                      \
    X(STUB, int, rdx_3dPoly_COLUV_indexed_dw, (const void* vertices, const uint32_t* indices, int count),              \
      (vertices, indices, count))                                                                                      \
    X(STUB, int, rdx_3dPoly_UV_indexed_dw, (const void* vertices, const uint32_t* indices, int count),                 \
      (vertices, indices, count))                                                                                      \
    X(STUB, int, rdx_SetVertexBuffer_COLUV, (const void* vertices, int count), (vertices, count))                      \
    X(STUB, int, rdx_SetIndexedVertexBuffer, (const void* vertices, int count, const uint32_t* indices, int indexCount), \
      (vertices, count, indices, indexCount))                                                                          \
    X(STUB, int, rdx_DrawTriangleListVB, (int first, int count), (first, count))                                       \
    X(STUB, int, rdx_DrawIndexedTriangleListVB, (int first, int count), (first, count))                                \
    X(STUB, int, rdx_SetPolygonDrawMode, (int mode), (mode))                                                           \
    X(STUB, int, rdx_EnableBackfaceCulling, (int on), (on))                                                            \
    X(STUB, int, rdx_SetZBufferMode, (int mode), (mode))                                                               \
    X(STUB, int, rdx_SetZWrite, (int on), (on))                                                                        \
    X(STUB, int, rdx_SetConstantZVal, (float z), (z))                                                                  \
    X(STUB, int, rdx_EnableSortFlags, (unsigned flags), (flags))                                                       \
    X(STUB, int, rdx_DisableSortFlags, (unsigned flags), (flags))                                                      \
    X(STUB, int, rdx_InitSorttable, (int size), (size))                                                                \
    X(STUB, int, rdx_CleanupSorttable, (), ())                                                                         \
    X(STUB, int, rdx_SetSortScaleValue, (float scale), (scale))                                                        \
    X(STUB, int, rdx_EnableFog, (int on), (on))                                                                        \
    X(STUB, int, rdx_SetFogColor, (uint32_t color), (color))                                                           \
    X(STUB, int, rdx_SetFogExp, (float density), (density))                                                            \
    X(STUB, int, rdx_SetFogExp2, (float density), (density))                                                           \
    X(STUB, int, rdx_SetFogLinear, (float start, float end), (start, end))

// Function-pointer types of every entry: RdxFn_rdx_InitHardware and so on.
#define RDX_DECLARE_FN_TYPE(kind, ret, name, params, args) using RdxFn_##name = ret(*) params;
RDX_ENTRY_LIST(RDX_DECLARE_FN_TYPE)
#undef RDX_DECLARE_FN_TYPE
