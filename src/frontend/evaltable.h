// The console's "eval": the static evaluation of the current position term
// by term, by the evaluation of the search in use: the classic one as a
// table with a column for each side, the modern one by blocks of features
// with their middle-game and end-game parts.
#pragma once

void show_evaluation();
