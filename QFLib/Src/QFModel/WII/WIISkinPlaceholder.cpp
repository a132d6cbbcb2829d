// Placeholder of the skinning routines until they exist: no skin lists are
// built, so skinned meshes have no skin block and draw their bind pose.
#include "QFModel/WIIModel.h"

void WIISkin::tSKNHeader::SkinVerts(tSKOVertex*, const float*) {}

WIISkin::tSKNHeader* WIISkin::tSKNHeader::Clone() const { return nullptr; }

int32_t WIISkin::tSKNHeader::GetSingleBone() const { return -1; }

int32_t WIISkin::tSKNHeader::GetSize() const { return 0; }

void WIISkin::tSKNHeader::Release() {}

void WIISkin::BuildSkinData(tWIIModel&) {}
