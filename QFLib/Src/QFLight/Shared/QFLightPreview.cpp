// The light's page in the asset browser: its lines, drawn as debug text.
#include <cstdio>
#include <cstring>

#include "QFFont/QFFont.h"
#include "QFLight/QFLight.h"

namespace {

// Appends text to a line (cut at its end).
void Append(char (&rLine)[256], const char* pText) {
  // The line must already be terminated. The size passed on includes the terminator, so a full
  // line of 255 characters leaves room for that alone and stays as it is.
  const size_t Used = std::strlen(rLine);
  std::snprintf(rLine + Used, sizeof(rLine) - Used, "%s", pText);
}

}  // namespace

// Every line is built in the same buffer and handed over before the next one overwrites it, so pFn
// must use or copy the text during the call.
void tQFLight::PreviewLines(tPreviewLineFn pFn, void* pUser) const {
  if (!pFn) return;
  char Line[256];
  char Term[64];
  auto Emit = [&]() { pFn(Line, 0.0f, pUser); };
  // Stays for a type number outside the enumeration, which StartLoad can store.
  const char* pType = "No idea";
  switch (m_LightType) {
    case DIRECTION: pType = "Directional"; break;
    case POSITION: pType = "Positional"; break;
    case SPOT: pType = "Spotlight"; break;
    default: break;
  }
  std::snprintf(Line, sizeof(Line), "Type:\t\t%s", pType);
  Emit();
  auto Colour = [&](const char* pName, const tColour& rColour) {
    std::snprintf(Line, sizeof(Line), "%s:\t(%.2f, %.2f, %.2f)", pName, static_cast<double>(rColour.m_Red),
                  static_cast<double>(rColour.m_Green), static_cast<double>(rColour.m_Blue));
    Emit();
  };
  Colour("Ambient", m_Ambient);
  Colour("Diffuse", m_Diffuse);
  Colour("Specular", m_Specular);
  qfvector Position, Direction;
  GetPosition(&Position);
  GetDirection(&Direction);
  std::snprintf(Line, sizeof(Line), "Position:\t(%.2f, %.2f, %.2f)", static_cast<double>(Position.X),
                static_cast<double>(Position.Y), static_cast<double>(Position.Z));
  Emit();
  std::snprintf(Line, sizeof(Line), "Direction:\t(%.2f, %.2f, %.2f)", static_cast<double>(Direction.X),
                static_cast<double>(Direction.Y), static_cast<double>(Direction.Z));
  Emit();
  const float c = m_ConstantAttenuation, l = m_LinearAttenuation, q = m_QuadraticAttenuation;
  std::snprintf(Line, sizeof(Line), "Constant attenuation:\t%f", static_cast<double>(c));
  Emit();
  std::snprintf(Line, sizeof(Line), "Linear attenuation:\t%f", static_cast<double>(l));
  Emit();
  std::snprintf(Line, sizeof(Line), "Quadratic attenuation:\t%f", static_cast<double>(q));
  Emit();
  // With only a constant term the intensity is the same at any distance, so its value is printed:
  // a constant of 2 gives 0.5000.
  if (c != 0.0f && l == 0.0f && q == 0.0f) {
    std::snprintf(Line, sizeof(Line), "Intensity equation:\tI = ( %.4f )", static_cast<double>(1.0f / c));
  } else {
    // Builds the divisor from its non-zero terms. A constant of 1 and a linear term of 0.5 give "I
    // = 1.0 / ( 1.0 + 0.5 * d )".
    std::snprintf(Line, sizeof(Line), "Intensity equation:\tI = 1.0 / ( ");
    if (c != 0.0f) {
      std::snprintf(Term, sizeof(Term), "%.1f", static_cast<double>(c));
      Append(Line, Term);
      // The plus sign is added only when a later term follows, so the sum never ends in one.
      if (l != 0.0f || q != 0.0f) Append(Line, " + ");
    }
    if (l != 0.0f) {
      std::snprintf(Term, sizeof(Term), "%.1f * ", static_cast<double>(l));
      // A factor of exactly 1 is left out, giving "d" rather than "1.0 * d".
      if (l != 1.0f) Append(Line, Term);
      Append(Line, "d");
      if (q != 0.0f) Append(Line, " + ");
    }
    if (q != 0.0f) {
      // Four places here, as a factor of 0.01 would show as 0.0 with one.
      std::snprintf(Term, sizeof(Term), "%.4f * ", static_cast<double>(q));
      if (q != 1.0f) Append(Line, Term);
      Append(Line, "d * d");
    }
    Append(Line, " )");
  }
  Emit();
  // Multiplied in 64 bits because the cut-off may be any 32-bit value. 512 gives 45 degrees, and
  // 100 gives 8, the fraction being dropped.
  std::snprintf(Line, sizeof(Line), "Spot cutoff:\t\t%d degrees",
                static_cast<int32_t>(static_cast<int64_t>(m_SpotCutOff) * 360 / 4096));
  Emit();
  std::snprintf(Line, sizeof(Line), "Spot exponent:\t%.2f", static_cast<double>(m_SpotExponent));
  Emit();
  std::snprintf(Line, sizeof(Line), "User groups:\t\t0x%x", m_UserGroups);
  Emit();
  std::snprintf(Line, sizeof(Line), "Cast shadows:\t\t%s", CastShadows() ? "Yes" : "No");
  Emit();
}

// Passes the addresses of the caller's coordinates through the user pointer, so the drawing
// function works on the caller's own position from line to line.
void tQFLight::Preview(float& rX, float& rY) {
  tQFFontPreviewPos Pos{&rX, &rY};
  PreviewLines(QFFont_DrawPreviewLine, &Pos);
}
