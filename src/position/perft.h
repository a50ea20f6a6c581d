// perft: counts the leaves of the tree of legal moves, to prove the move
// generator and make/take back against published counts.
#pragma once

#include "position/types.h"

// Legal move paths of the given depth from the position, generated from its
// search ply upwards (the caller leaves room for depth plies).
unsigned long long perft(Position &pos, int depth);
