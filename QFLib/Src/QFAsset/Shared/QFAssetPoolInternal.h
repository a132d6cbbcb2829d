// The asset pool's internals that tests reach.
#pragma once

#include <cstdint>

// The counter of made reference names ("name^8ef00000" is the first).
constexpr uint32_t QFASSETPOOL_FIRST_AUTONAME = 0x8EF00000u;
// Sets the number the next made reference name takes.
void QFAssetPool_SetAutoNameCounter(uint32_t Next);
