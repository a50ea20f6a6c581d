// The engine's name, version and authors as every front end announces
// them.  The version is the build's (VEXA_VERSION in CMakeLists.txt); the
// texts are literals so that they join other literals.
#pragma once

#ifndef VEXA_VERSION
#define VEXA_VERSION "unknown"
#endif

#define VEXA_NAME "VEXA"
#define VEXA_AUTHORS "Quillon by Brundell"
// The date of this version's features, as the console's banner gives it.
#define VEXA_VERSION_DATE "5/7/10"
