// The lines of a preview, as the development tools show an asset, a chunk, a
// control, a style or a world node: every kind that previews itself hands
// its lines, one by one, to a callback of this one type.
//
//   tQFFontPreviewPos Pos{&X, &Y};
//   pLight->PreviewLines(QFFont_DrawPreviewLine, &Pos);   // drawn as debug text
//
// Gap is the space to leave above the line (0 for the next line down); a kind
// that only lists text passes 0.
#pragma once

typedef void (*tPreviewLineFn)(const char* pLine, float Gap, void* pUser);
