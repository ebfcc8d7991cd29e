// Definitions of the nine parameter blocks. Static storage: all zero at
// program start, before any routine runs.
#include "core/blocks.h"

Ivray g_ivray;
Xvray g_xvray;
Control g_control;
Cycles g_cycles;
Fonts g_fonts;
Scales g_scales;
Titles g_titles;
Labels g_labels;
Legend g_legend;
