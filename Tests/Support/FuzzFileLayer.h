// The file layer for a fuzz target, with reports and debug prints silenced.
//
//   struct tFixture {
//     TempFolder m_Root{"orbian-fuzz-x"};
//     tFixture() { FuzzFileLayer_Start(m_Root); }
//   };
#pragma once

#include "Support/TempFolder.h"

// Silences reports and prints, makes an empty disc folder and an output
// folder under Root and starts the file layer over them.
void FuzzFileLayer_Start(const TempFolder& Root);
