// The game's own pictures by the SHA-256 digest of their bytes (see known_pictures.h), each decoded
// and checked in full by tools/picture_digests.cpp when this table was made. Do not edit: when the
// pictures change, make it again with
//   cmake --build build --target picture_digests
//   build/tools/picture_digests --output src/screens/known_pictures_table.cpp
// The test tools.picture_digests_table fails when this is not the table of assets/pictures.
// clang-format off
#include "screens/known_pictures.h"

namespace screens {

namespace {

constexpr KnownPicture table[] = {
    {"form2.gif", 248, 251, "839b4810d884a6f8d69a2a85a1ff69315506a6b03df2469388361aee7d3f460b"},
    {"form3_0.gif", 250, 238, "3b948b57b10ed54a3346dc06870e0cf9022391364912fd42b0f5c7fb6bf29acf"},
    {"form3_1.gif", 250, 250, "f5de3987a5629cff7a3e298f0cc9fcdd5eca5bb441b69c491d9553f69f5c51d5"},
    {"form3_2.gif", 250, 250, "fa3590e92854ee2e0d76569fb6eaaa0c7107a83cb4d7964c6b2cf0ed5668f451"},
    {"form3_3.gif", 250, 250, "ce778f2c773f4a0b402add87bf54f6745ae1974d231e3af9af8b027f058b218c"},
    {"form4_0.gif", 1000, 200, "b122a7f927a242bbfb2c5b4554afb45391eb1ff4e94251da540a26c9ac6db6fe"},
    {"form4_1.gif", 1000, 200, "6426d782275a3de6527652beda102cbe57236d9cd36715876ca80fc94f62eecd"},
    {"form4_2.gif", 1000, 200, "6a9ecaccdbbe6c1626a29b2a7c3eb8e8edf82c8cd99a016e4b70ef42d1789e42"},
    {"form5_0.gif", 250, 250, "f715479a3988f318fd955337527723eeaae00861b6c4d2ef4039c6e2f4cb994a"},
    {"form5_1.gif", 250, 250, "2291a703f69e2be3c4d360eb93b3c646af26f5a1310ada684c2f78d3effbe610"},
    {"form5_2.gif", 250, 250, "20a04ca70f903562c9cfc7eff2202d68ed7ff14f3977ed3b52e0c0f2da09482e"},
    {"form5_3.gif", 250, 250, "8511f070491ca7a49adf843962a31469bb53b3ea4c5a5d8a0c8cb2bb78c6e927"},
    {"form8.gif", 30, 55, "ca12f2ec0cd0a86362a36110dda312ba77a878022ed3c1f77da3a0cc90eaa603"},
    {"form9_0.gif", 200, 200, "e663c8e76d9f6cf961289b9d21a32f808f19746a55e6197d89ab341da1aaa8fc"},
    {"form9_1.gif", 200, 200, "1017aefdfffc518f98d3b75327c6cde439f3cc6b1556e8177a0ef02475d5b937"},
    {"form9_2.gif", 200, 200, "b1d022b823e54ff33f1af3eaaefb464e714a9a5f20a3fb5508e3ec13a92d19b8"},
    {"form10_0.gif", 1000, 200, "ea2d1bda660ad0485ad9d9df27f860c371029fa16780e7393b18af4057ee181a"},
    {"form10_1.gif", 1000, 200, "01e01738e061d9ae1c92095fc6c59f800e92676e09c5ea22a0a2592bf0567b7f"},
    {"form10_2.gif", 1000, 200, "af6f416c9155d5adfbbf164d3fdf590c3f3f6cac66373d4ffeab5eae48ad41e1"},
    {"form10_3.gif", 1000, 200, "ad372547c0eb20d017cf9d9294d6dbd51acb3bb6ef5a044d770d501e89ff89f5"},
    {"form10_4.gif", 1000, 200, "7974498cf8236b3c4dc68747d7714387dcafca9808054d6d5cda0568130c1215"},
    {"form10_5.gif", 1000, 200, "42ad1069bb1be9b5c11cf3b52e40dc97086a333ae0847472d3bab3e2bfcdc582"},
    {"form10_6.gif", 1000, 200, "c94ec640c8b6c534d04f52413fad7e546bc4b211a5c483da9aea09eeb2b484b9"},
    {"form10_7.gif", 1000, 200, "45da4861114309dfbcdfe179beed53d8e8826f52bbaf7c9d4eb516ed32b2fe1d"},
    {"form10_8.gif", 1000, 200, "376068c4d12e89eee7bd8c75aca1374ed10ce04441beb18fd8f903c7e0c1399e"},
    {"form10_9.gif", 1000, 200, "4c490f4b10e68f57bfabeb1121fea32567fa3560bafa3cd9cd4bfe8db2a1a74b"},
    {"form10_10.gif", 1000, 200, "4c490f4b10e68f57bfabeb1121fea32567fa3560bafa3cd9cd4bfe8db2a1a74b"},
    {"form10_11.gif", 1000, 200, "a07e78450ac162bb3d7e175368bcfa30194309b53db56ac927767e53cb0f6993"},
    {"title.gif", 1032, 729, "910f48c1e1b8e310d56aeea878ea0b1d386474a1fded47e342ede39a96d2a34c"},
    {"gameover.gif", 1032, 729, "650256d499a8b0014746939eca751cb460a4366bc07f235e587a594d3f443f96"},
};

}  // namespace

std::span<const KnownPicture> known_pictures() { return table; }

}  // namespace screens
