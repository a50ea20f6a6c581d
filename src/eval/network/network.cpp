/*
 * Parses network weights from a byte buffer, a file or the embedded copy, and scores positions
 * with them. network_read is the one parser behind both loaders, and it also sets the kernels that
 * do the lane arithmetic. In a search, each ply is marked with a delta while the board still
 * stands before the move; network_evaluate_ply later fills the accumulators it needs, by
 * network_apply from a ready ply or by network_refresh from the board. network_output then turns
 * an accumulator into centipawns.
 */
#include "eval/network/network.h"

#include <bit>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "position/squareset.h"

namespace {

// The file's integers, little-endian whatever the processor.
uint32_t read_u32(const unsigned char *p)
{
    // Each byte is widened before its shift: p[3] << 24 on a promoted int would overflow for bytes
    // of 128 and more.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
// The bytes are joined as unsigned and only then seen as signed, so FE FF gives 65534 and then -2.
int16_t read_i16(const unsigned char *p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }

// The length of a file of this shape.
size_t file_size_for(int buckets)
{
    return NETWORK_HEADER_SIZE + sizeof(int16_t) * (size_t{NETWORK_INPUTS} * NETWORK_HIDDEN + NETWORK_HIDDEN) +
           size_t(buckets) * (sizeof(int16_t) * 2 * NETWORK_HIDDEN + sizeof(int32_t));
}

// Reads `count` int16 values of at most `limit` in magnitude; false (with
// the reason) at the first one past it.
bool read_block(const unsigned char *&p, int16_t *out, size_t count, int limit, const char *what, char *reason,
                size_t reason_size)
{
    // p is the caller's own pointer, so consecutive calls walk through the file. Nothing here
    // checks for the end of the buffer: network_read compares the whole length first.
    for (size_t i = 0; i < count; i++, p += 2) {
        out[i] = read_i16(p);
        if (out[i] > limit || out[i] < -limit) {
            snprintf(reason, reason_size, "%s %zu is %d, past the limit of %d", what, i, out[i], limit);
            return false;
        }
    }
    return true;
}

}  // namespace

bool network_read(Network &net, const unsigned char *bytes, size_t size, char *reason, size_t reason_size)
{
    // 1. The header: the magic, the version, the shape and the units.
    if (size < size_t{NETWORK_HEADER_SIZE}) {
        snprintf(reason, reason_size, "%zu bytes, too short for a network's header", size);
        return false;
    }
    if (memcmp(bytes, NETWORK_MAGIC, sizeof NETWORK_MAGIC)) {
        snprintf(reason, reason_size, "not a network file (it does not begin with VXNN)");
        return false;
    }
    const uint32_t version = read_u32(bytes + 4), inputs = read_u32(bytes + 8), hidden = read_u32(bytes + 12),
                   buckets = read_u32(bytes + 16);
    // Read as signed, so a scale with its top bit set comes out negative and fails the check for
    // less than 1.
    const int32_t qa = static_cast<int32_t>(read_u32(bytes + 20)), qb = static_cast<int32_t>(read_u32(bytes + 24)),
                  scale = static_cast<int32_t>(read_u32(bytes + 28));
    if (version != NETWORK_VERSION) {
        snprintf(reason, reason_size, "version %u, this engine reads version %u", version, NETWORK_VERSION);
        return false;
    }
    if (inputs != NETWORK_INPUTS || hidden != NETWORK_HIDDEN) {
        snprintf(reason, reason_size, "%u inputs and %u hidden neurons, this engine's networks have %d and %d", inputs,
                 hidden, NETWORK_INPUTS, NETWORK_HIDDEN);
        return false;
    }
    if (buckets < 1 || buckets > NETWORK_MAX_BUCKETS) {
        snprintf(reason, reason_size, "%u output buckets, this engine takes 1 to %d", buckets, NETWORK_MAX_BUCKETS);
        return false;
    }
    if (qa != NETWORK_QA || qb != NETWORK_QB) {
        snprintf(reason, reason_size, "units qa %d and qb %d, this engine's are %d and %d", qa, qb, NETWORK_QA,
                 NETWORK_QB);
        return false;
    }
    if (scale < 1 || scale > NETWORK_MAX_SCALE) {
        snprintf(reason, reason_size, "scale %d, this engine takes 1 to %d", scale, NETWORK_MAX_SCALE);
        return false;
    }

    // 2. The length the shape makes.
    const size_t expected = file_size_for(static_cast<int>(buckets));
    // Equality, so that missing and trailing bytes are both refused. The reads below rely on it,
    // as they carry no bounds checks of their own.
    if (size != expected) {
        snprintf(reason, reason_size, "%zu bytes, a network of %u buckets has %zu", size, buckets, expected);
        return false;
    }

    // 3. The weights, each within its limit.
    const unsigned char *p = bytes + NETWORK_HEADER_SIZE;
    // From here on net is being written, so a weight past its limit leaves it half filled.
    net.buckets = static_cast<int>(buckets);
    net.scale = scale;
    if (!read_block(p, &net.feature_weights[0][0], size_t{NETWORK_INPUTS} * NETWORK_HIDDEN,
                    NETWORK_FEATURE_WEIGHT_LIMIT, "input weight", reason, reason_size) ||
        !read_block(p, net.feature_bias, NETWORK_HIDDEN, NETWORK_HIDDEN_BIAS_LIMIT, "hidden bias", reason, reason_size))
        return false;
    // The weights of all buckets come first and their biases after them, so the two loops cannot
    // be merged.
    for (uint32_t b = 0; b < buckets; b++)
        if (!read_block(p, net.output_weights[b], 2 * NETWORK_HIDDEN, NETWORK_OUTPUT_WEIGHT_LIMIT, "output weight",
                        reason, reason_size))
            return false;
    for (uint32_t b = 0; b < buckets; b++, p += 4)
        net.output_bias[b] = static_cast<int32_t>(read_u32(p));
    // Rows past the file's count are cleared, so nothing of a network held here earlier remains.
    for (int b = static_cast<int>(buckets); b < NETWORK_MAX_BUCKETS; b++) {
        memset(net.output_weights[b], 0, sizeof net.output_weights[b]);
        net.output_bias[b] = 0;
    }
    net.kernels = &network_best_kernels();
    net.always_refresh = false;
    return true;
}

bool network_read_embedded(Network &net, char *reason, size_t reason_size)
{
    return network_read(net, network_embedded, static_cast<size_t>(network_embedded_end - network_embedded), reason,
                        reason_size);
}

bool network_load_file(Network &net, const char *path, char *reason, size_t reason_size)
{
    FILE *f = fopen(path, "rb");
    if (!f) {
        snprintf(reason, reason_size, "cannot open %.200s: %s", path, strerror(errno));
        return false;
    }
    // One byte more than the largest network, to tell a longer file.
    std::vector<unsigned char> bytes(NETWORK_HEADER_SIZE + sizeof(int16_t) * (NETWORK_INPUTS + 1) * NETWORK_HIDDEN +
                                     NETWORK_MAX_BUCKETS * (sizeof(int16_t) * 2 * NETWORK_HIDDEN + sizeof(int32_t)) +
                                     1);
    const size_t size = fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = ferror(f);
    fclose(f);
    if (failed) {
        snprintf(reason, reason_size, "cannot read %.200s", path);
        return false;
    }
    // Read aside first, so that a bad file leaves `net` alone.
    const std::unique_ptr<Network> candidate(new Network);
    if (!network_read(*candidate, bytes.data(), size, reason, reason_size))
        return false;
    // The copy takes the kernels pointer and always_refresh too, so a choice made on net before
    // loading is reset.
    net = *candidate;
    return true;
}

const NetworkKernels &network_best_kernels()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // Both tests are needed: the table's pointers are null when the build lacks the path, and the
    // processor may lack the instructions when the build has it.
    if (kernels_avx2.update && __builtin_cpu_supports("avx2"))
        return kernels_avx2;
    if (kernels_sse2.update && __builtin_cpu_supports("sse2"))
        return kernels_sse2;
#endif
    return kernels_plain;
}

void network_delta_of_move(const Position &pos, Move m, NetworkDelta &delta)
{
    const int from = move_from(m), to = move_to(m), flags = move_flags(m);
    delta.adds = delta.subs = 0;
    // A castling leaves here with no adds or subs, so applying its delta would merely copy the
    // parent; callers must look at refresh first.
    delta.refresh = (flags & MOVE_CASTLE) != 0;
    if (delta.refresh)
        return;
    const int colour = pos.side_to_move, piece = pos.square_piece[from];
    const int arriving = (flags & MOVE_PROMOTION) ? move_promotion(m) : piece;
    delta.sub_piece[0] = static_cast<uint8_t>(colour * 6 + piece);
    delta.sub_square[0] = static_cast<uint8_t>(from);
    delta.add_piece[0] = static_cast<uint8_t>(colour * 6 + arriving);
    delta.add_square[0] = static_cast<uint8_t>(to);
    delta.adds = delta.subs = 1;
    // The victim is looked up on the board, so the move must not have been made yet. En passant
    // from row 3, file 4 to file 5 takes on 3 * 8 + 5 = 29, not on the destination.
    if (flags & MOVE_CAPTURE) {
        // En passant takes the pawn beside the mover, on its row.
        const int victim_square = (flags & MOVE_EN_PASSANT) ? row_of(from) * 8 + file_of(to) : to;
        delta.sub_piece[1] = static_cast<uint8_t>((colour ^ 1) * 6 + pos.square_piece[victim_square]);
        delta.sub_square[1] = static_cast<uint8_t>(victim_square);
        delta.subs = 2;
    }
}

namespace {

const int16_t *feature_row(const Network &net, int perspective, int piece, int sq)
{
    // Undoes colour * 6 + kind: 9 is colour 1, kind 3.
    return net.feature_weights[network_feature(perspective, piece / 6, piece % 6, sq)];
}

}  // namespace

void network_refresh(const Network &net, const Position &pos, Accumulator &acc)
{
    for (int perspective = 0; perspective < 2; perspective++) {
        const int16_t *rows[64];
        int count = 0;
        for (int colour = 0; colour < 2; colour++)
            for (int kind = 0; kind < 6; kind++)
                for (SquareSet set = pos.piece_squares[colour][kind]; set;)
                    rows[count++] = feature_row(net, perspective, colour * 6 + kind, pop_lowest_square(set));
        net.kernels->update(acc.half[perspective], net.feature_bias, rows, count, nullptr, 0);
    }
}

void network_apply(const Network &net, const Accumulator &parent, const NetworkDelta &delta, Accumulator &child)
{
    for (int perspective = 0; perspective < 2; perspective++) {
        const int16_t *add[2], *sub[2];
        for (int k = 0; k < delta.adds; k++)
            add[k] = feature_row(net, perspective, delta.add_piece[k], delta.add_square[k]);
        for (int k = 0; k < delta.subs; k++)
            sub[k] = feature_row(net, perspective, delta.sub_piece[k], delta.sub_square[k]);
        // The kernels add before they subtract, so a lane may hold 33 inputs for a moment: 16000 +
        // 33 * 505 = 32665, still inside int16.
        net.kernels->update(child.half[perspective], parent.half[perspective], add, delta.adds, sub, delta.subs);
    }
}

int network_output(const Network &net, const Accumulator &acc, const Position &pos)
{
    const int us = pos.side_to_move == BLACK ? BLACK : WHITE;
    const int pieces = std::popcount(pos.colour_squares[WHITE] | pos.colour_squares[BLACK]);
    const int bucket = network_bucket(pieces < 2 ? 2 : pieces > 32 ? 32 : pieces, net.buckets);
    // At most 512 * 255 * 127 = 16581120 in magnitude, so int32 holds it.
    const int32_t sum = net.kernels->output(acc.half[us], acc.half[us ^ 1], net.output_weights[bucket]);
    // Scaling by up to 4096 can exceed 32 bits, hence the 64-bit total. The division drops the
    // fraction toward zero for both signs.
    const int64_t total = int64_t{sum} + net.output_bias[bucket];
    return static_cast<int>(total * net.scale / (NETWORK_QA * NETWORK_QB));
}

int network_evaluate_ply(const Network &net, NetworkPly *plies, int ply, const Position &pos, int limit)
{
    NetworkPly &here = plies[ply];
    if (net.always_refresh) {
        network_refresh(net, pos, here.acc);
        here.ready = true;
    }
    if (!here.ready) {
        // The nearest ply below that is computed, unless a refresh comes
        // first (the root's is marked so).
        int base = ply;
        // With ply 3 ready and 4 and 5 not, base goes from 5 to 3 and the loop below makes 4, then
        // 5. If 4 is a castling not yet computed, the walk stops there and only ply 5 is made,
        // since pos is the board of that ply alone. Without a ready or refresh entry on the way,
        // base would run below 0.
        while (!plies[base].ready && !plies[base].delta.refresh)
            base--;
        if (!plies[base].ready) {
            network_refresh(net, pos, here.acc);
        } else {
            // The plies between are marked ready as well, so sibling moves searched later can
            // start from them.
            for (int p = base + 1; p <= ply; p++) {
                network_apply(net, plies[p - 1].acc, plies[p].delta, plies[p].acc);
                plies[p].ready = true;
            }
        }
        here.ready = true;
    }
#ifndef NDEBUG
    // Debug builds prove every accumulator the search evaluates with
    // against one made from scratch.
    Accumulator fresh;
    network_refresh(net, pos, fresh);
    // Bytes can be compared because the two halves fill 1024 bytes, a multiple of the 64-byte
    // alignment, leaving no padding.
    assert(!memcmp(&fresh, &here.acc, sizeof fresh));
#endif
    const int score = network_output(net, here.acc, pos);
    return score > limit ? limit : score < -limit ? -limit : score;
}

int network_evaluate(const Network &net, const Position &pos, int limit)
{
    NetworkPly ply;
    // A single entry marked as the root ends the walk at once, so the position is computed from
    // scratch.
    network_mark_root(ply);
    return network_evaluate_ply(net, &ply, 0, pos, limit);
}
