#pragma once
// The library's own settings, read from the TARNEX settings file (common/tarnex_settings.hpp).

namespace har {

// "UseSparse" from the settings file; true when absent.
bool UseSparseSetting();

// The least share of zero values, in percent, above which the writer stores a real array sparse:
// 60, or 100 (never sparse) when UseSparse is false. Read from the settings on first use; a program
// may override it once at start (Gapfinder writes every real array full).
int SparsePercent();
void SetSparsePercent(int percent);

} // namespace har
