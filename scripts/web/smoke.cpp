// Links every browser-build library from the web sysroot and exercises each
// far enough to prove it was compiled for wasm32 correctly (not merely that
// its symbols resolve). Prints one line per library, then OK; exits non-zero
// on the first mismatch. Built and run by scripts/web-toolchain.
#include <SDL.h>
#include <btBulletDynamicsCommon.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>
#include <hb-ft.h>
#include <sodium.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const char* lib, const std::string& what) {
    std::printf("%-9s %s %s\n", lib, ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

void sdl() {
    SDL_version v;
    SDL_GetVersion(&v);
    check(v.major == 2 && v.minor == 26, "sdl2",
          "version " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
              std::to_string(v.patch));
    check(SDL_Init(SDL_INIT_TIMER) == 0, "sdl2", std::string("SDL_Init(TIMER) ") + SDL_GetError());
    // Threads are disabled: creating one must fail cleanly rather than trap.
    SDL_Thread* t = SDL_CreateThread([](void*) { return 0; }, "probe", nullptr);
    check(t == nullptr, "sdl2", "no thread backend linked in");
    SDL_Quit();
}

void bullet() {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -10, 0));

    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia(0, 0, 0);
    box.calculateLocalInertia(1.0f, inertia);
    btDefaultMotionState motion(btTransform(btQuaternion::getIdentity(), btVector3(0, 10, 0)));
    btRigidBody body(btRigidBody::btRigidBodyConstructionInfo(1.0f, &motion, &box, inertia));
    body.setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(&body);

    for (int i = 0; i < 60; ++i) world.stepSimulation(1.0f / 60.0f, 0);
    btTransform t;
    motion.getWorldTransform(t);
    const float y = t.getOrigin().getY();
    // Free fall for one second from y=10 under g=10 lands near y=5; a broken
    // float or SIMD path gives either no motion or nonsense.
    check(std::fabs(y - 5.0f) < 0.3f && std::fabs(t.getOrigin().getX()) < 1e-5f, "bullet",
          "box fell to y=" + std::to_string(y));
    world.removeRigidBody(&body);
}

void freetype_and_harfbuzz() {
    FT_Library ft = nullptr;
    check(FT_Init_FreeType(&ft) == 0, "freetype", "FT_Init_FreeType");
    FT_Int maj = 0, min = 0, pat = 0;
    FT_Library_Version(ft, &maj, &min, &pat);
    check(maj == 2 && min == 12, "freetype",
          "version " + std::to_string(maj) + "." + std::to_string(min) + "." + std::to_string(pat));
    // Garbage must be rejected as a font, not crash the loader.
    const unsigned char junk[64] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x09};
    FT_Face face = nullptr;
    check(FT_New_Memory_Face(ft, junk, sizeof junk, 0, &face) != 0, "freetype", "rejects a junk font");

    hb_buffer_t* buf = hb_buffer_create();
    check(hb_buffer_allocation_successful(buf), "harfbuzz",
          std::string("hb_buffer_create, version ") + hb_version_string());
    hb_buffer_add_utf8(buf, "Quay\xc3\xa9", -1, 0, -1);
    hb_buffer_guess_segment_properties(buf);
    check(hb_buffer_get_length(buf) == 5, "harfbuzz", "UTF-8 decoded to 5 code points");
    check(hb_buffer_get_script(buf) == HB_SCRIPT_LATIN &&
              hb_buffer_get_direction(buf) == HB_DIRECTION_LTR,
          "harfbuzz", "script and direction guessed");
    // A real (not inert) face over an empty blob: the shaping plan runs and
    // maps every code point to glyph 0, one cluster per UTF-8 sequence.
    hb_face_t* face_hb = hb_face_create(hb_blob_get_empty(), 0);
    hb_font_t* font = hb_font_create(face_hb);
    const bool shaped = hb_shape_full(font, buf, nullptr, 0, nullptr);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    check(shaped && hb_buffer_get_content_type(buf) == HB_BUFFER_CONTENT_TYPE_GLYPHS && n == 5 &&
              info[4].cluster == 4 && info[4].codepoint == 0,
          "harfbuzz", "hb_shape produced glyphs");
    // Only resolves when HarfBuzz was built with its FreeType bridge.
    volatile auto bridge = &hb_ft_font_create_referenced;
    check(bridge != nullptr, "harfbuzz", "FreeType bridge linked");
    hb_font_destroy(font);
    hb_face_destroy(face_hb);
    hb_buffer_destroy(buf);
    FT_Done_FreeType(ft);
}

std::string hex(const unsigned char* p, size_t n) {
    std::string s(n * 2, '0');
    sodium_bin2hex(&s[0], s.size() + 1, p, n);
    return s;
}

void sodium() {
    check(sodium_init() >= 0, "sodium", std::string("sodium_init, version ") + sodium_version_string());

    unsigned char key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    crypto_aead_xchacha20poly1305_ietf_keygen(key);
    randombytes_buf(nonce, sizeof nonce);
    unsigned char zero[sizeof key] = {};
    check(std::memcmp(key, zero, sizeof key) != 0, "sodium", "random key is not all zero");

    const char msg[] = "crane 7 lift container";
    const unsigned char ad[] = "berth-2";
    const size_t mlen = sizeof msg - 1;
    unsigned char ct[sizeof msg - 1 + crypto_aead_xchacha20poly1305_ietf_ABYTES];
    unsigned long long ctlen = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(ct, &ctlen, reinterpret_cast<const unsigned char*>(msg),
                                               mlen, ad, sizeof ad, nullptr, nonce, key);
    unsigned char pt[sizeof msg] = {};
    unsigned long long ptlen = 0;
    const int opened = crypto_aead_xchacha20poly1305_ietf_decrypt(pt, &ptlen, nullptr, ct, ctlen, ad,
                                                                  sizeof ad, nonce, key);
    check(opened == 0 && ptlen == mlen && std::memcmp(pt, msg, mlen) == 0, "sodium",
          "XChaCha20-Poly1305 round trip");
    ct[3] ^= 0x01;
    check(crypto_aead_xchacha20poly1305_ietf_decrypt(pt, &ptlen, nullptr, ct, ctlen, ad, sizeof ad,
                                                     nonce, key) != 0,
          "sodium", "tampered ciphertext rejected");

    // BLAKE2b-512("abc") from RFC 7693, appendix A.
    unsigned char h[64];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>("abc"), 3, nullptr, 0);
    check(hex(h, sizeof h) ==
              "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
              "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923",
          "sodium", "BLAKE2b-512 test vector");
}

}  // namespace

int main(int, char**) {
    sdl();
    bullet();
    freetype_and_harfbuzz();
    sodium();
    if (failures != 0) {
        std::printf("FAILED\n");
        return 1;
    }
    std::printf("OK\n");
    return 0;
}
