// Attack and check tests: the whole of the engine's notion of check.
#pragma once

// True when at least one piece of `side` attacks `target` (whatever stands
// on the target).  Pawns attack diagonally forward only.
bool is_attacked(int target, int side);
// True when `side`'s king is attacked, or when `side` has no king at all.
// With more than one king, the one on the lowest square counts.
bool side_in_check(int side);
