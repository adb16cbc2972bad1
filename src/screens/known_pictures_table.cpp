// The game's own pictures by the BLAKE2b-256 digest of their bytes (see known_pictures.h; `b2sum -l 256`
// prints the same digests), each decoded and checked in full by tools/picture_digests.cpp when this
// table was made. Do not edit: when the pictures change, make it again with
//   cmake --build build --target picture_digests
//   build/tools/picture_digests --output src/screens/known_pictures_table.cpp
// The test tools.picture_digests_table fails when this is not the table of assets/pictures.
// clang-format off
#include "screens/known_pictures.h"

namespace screens {

namespace {

constexpr KnownPicture table[] = {
    {"form2.gif", 248, 251, "45e05692b4f4b6cdafe8bce8eecfebf0cb6e38b5aad6f8c51bbddd7bef7d9c38"},
    {"form3_0.gif", 250, 238, "c4055fd8bb5ad5f425529d1cf68255e598c7d373e6a6dec8f59c71e81d380fcc"},
    {"form3_1.gif", 250, 250, "764e8494320d736d149853137983d5896678ed8e21a1022b62c3102c20d284d9"},
    {"form3_2.gif", 250, 250, "baeedc219c34bfd06acaea110f351526749f3062959664970539c1664bbcefad"},
    {"form3_3.gif", 250, 250, "44e357e292e95799cf7361822e56b67ac7b6a2e22001ef76529f90b513b3bfdc"},
    {"form4_0.gif", 1000, 200, "cbc7669b43ed175732eeaa583d158053707bce141b835261d57b4d3d8e4947a1"},
    {"form4_1.gif", 1000, 200, "caf221c0ca2c9d714088b7f63dca643a95fe7e49ae44a237e88f55f2057e1371"},
    {"form4_2.gif", 1000, 200, "dd3af38875bd017c2be4114d1ad6e9741aae29e164d82325fa5bef6e9bdb8dda"},
    {"form5_0.gif", 250, 250, "eb92650e21fa30277f9442698ac779568d3ad0f62a629da77d93c5a845283b68"},
    {"form5_1.gif", 250, 250, "e69cdd1943745efbec7d4fe522acfd05ac15c2524854b738d74a2cbb958b9d65"},
    {"form5_2.gif", 250, 250, "a392c828d0d3775db02f6e71d13da651003ee5de24d4c10941c59a44c02f1f7f"},
    {"form5_3.gif", 250, 250, "4f6e31aed920167cb61af23e2e9031158fe0b87a1138952a07308a1d948c792b"},
    {"form8.gif", 30, 55, "c228ac6014baf85c1037885d655f343499c29c86748ecb4c02ca767a8eb5ab5d"},
    {"form9_0.gif", 200, 200, "82a4eca2b35952c772f3ea1a39030d79788f4f2dc82eff34e52d6f2e377e628d"},
    {"form9_1.gif", 200, 200, "aed5a94ec1b6de50acde983e6cd75d4374a3fa97a26350601d0e73796cac54b3"},
    {"form9_2.gif", 200, 200, "35a38fcac9bedfed58e6b05cc590fcb2a7c867c369e94e9e17e43274b3709c7d"},
    {"form10_0.gif", 1000, 200, "059a9cb577ed04fe861e72aea31a4223d8da32ebcf2e8a4158bfe5a7db002658"},
    {"form10_1.gif", 1000, 200, "a182a7c2e229b02f576c80eb94adfd0cef5ad15ce0c1b846ae8926d99c2abc48"},
    {"form10_2.gif", 1000, 200, "f72f768e86f6b8eb8cd07b720577831d803a184a315191481b944894ea8e9103"},
    {"form10_3.gif", 1000, 200, "a6595767d5be5a093c19bc61228eb649167944e6b72d0937c0aa40bad2115bce"},
    {"form10_4.gif", 1000, 200, "17ca883b37769ad5433d8d8fecc538a22ab2ffb7d6423d9a0a7b72b89deaade0"},
    {"form10_5.gif", 1000, 200, "f48050d1e1dbbd4b384392ad590bb7b010c738c9faabce3c1eba6c762045515f"},
    {"form10_6.gif", 1000, 200, "0150d8607239ee7e16c341ba6422c666f9a5e93c9cb1fe44a6970f397d72ad5d"},
    {"form10_7.gif", 1000, 200, "29ed9b4ebf4e031501dfb80071f5a7dbe51803c4bb294319cdac4428d51b7aa2"},
    {"form10_8.gif", 1000, 200, "58f00e1db27760938fd4d5478bab64ab42980cfda87cdf130bdbb089b07998d6"},
    {"form10_9.gif", 1000, 200, "2b37e59606a6ea937a4002088b98016932d86b4d26b3b92a9830818dc2bd49a6"},
    {"form10_10.gif", 1000, 200, "2b37e59606a6ea937a4002088b98016932d86b4d26b3b92a9830818dc2bd49a6"},
    {"form10_11.gif", 1000, 200, "d20d919dd13f004f0b1c48a7694aae190379fb7a22db0ea74d7ea4aa4f9de82f"},
    {"title.gif", 1032, 729, "d913627753589e573f5c1d3fc8611ea007a645af2946bcc0df25af9982082e66"},
    {"gameover.gif", 1032, 729, "5eb80821144dcfb1cba350098860d27690216d7cc43d1c285eb923c05f87c444"},
};

}  // namespace

std::span<const KnownPicture> known_pictures() { return table; }

}  // namespace screens
