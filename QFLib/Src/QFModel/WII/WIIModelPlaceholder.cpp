// Placeholder of the console model until the module exists: the type's
// start-up does nothing, and the console flag word answers and changes.
#include "QFModel/WIIModel.h"

void tWIIModel::Initialise() {}

bool tWIIModel::FlagIsSet(uint32_t Flag) const { return (m_Flags & Flag) != 0; }

uint32_t tWIIModel::ModifyFlags(uint32_t Remove, uint32_t Add) {
  const uint32_t Previous = m_Flags;
  m_Flags = (m_Flags & ~Remove) | Add;
  return Previous;
}
