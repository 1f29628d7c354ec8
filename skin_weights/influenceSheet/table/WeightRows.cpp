/*
 * Gives the table copy-on-write storage: a Block holds doubles taken from bigblocks, and
 * WeightRows shares one through a shared_ptr. Each writing path (reserve, appendRows, the
 * non-const data) checks use_count and, when another copy holds the block, calls own to take a
 * private copy of the current values first; clear drops a shared block instead of emptying it
 * under the other copy.
 */
#include "WeightRows.h"

#include "bigblocks/BigBlocks.h"

#include <cstdlib>
#include <cstring>

namespace weighttable {

WeightRows::Block::Block(size_t wanted)
{
    size_t bytes = wanted * sizeof(double);
    values = static_cast<double*>(bigblocks::take(bytes));
    // A null result becomes bad_alloc, so a Block never holds a null values pointer.
    if (!values) throw std::bad_alloc();
    capacity = bytes / sizeof(double);
    allocated = bytes;
}

WeightRows::Block::~Block()
{
    bigblocks::give(values, allocated);
}

void WeightRows::own(size_t capacity)
{
    // The new capacity is never below the current size, so the copy below always fits.
    auto block = std::make_shared<Block>(std::max(capacity, m_block ? m_block->size : size_t(0)));
    if (m_block) {
        std::memcpy(block->values, m_block->values, m_block->size * sizeof(double));
        block->size = m_block->size;
    }
    m_block = std::move(block);
}

void WeightRows::clear()
{
    if (m_block && m_block.use_count() == 1)
        m_block->size = 0;
    else
        m_block.reset();
}

void WeightRows::reserve(int rows)
{
    const size_t wanted = size_t(std::max(rows, 0)) * size_t(m_width);
    if (!m_block || m_block.use_count() > 1 || m_block->capacity < wanted) own(wanted);
}

void WeightRows::appendRows(int count, double fill)
{
    if (count <= 0) return;
    const size_t at = m_block ? m_block->size : 0;
    const size_t wanted = at + size_t(count) * size_t(m_width);
    if (!m_block || m_block.use_count() > 1 || m_block->capacity < wanted)
        own(m_block && m_block->capacity < wanted ? std::max(wanted, m_block->capacity * 3 / 2) : wanted);
    std::fill(m_block->values + at, m_block->values + wanted, fill);
    m_block->size = wanted;
}

double* WeightRows::data()
{
    // Non-const operator[] goes through here, so every write through a Row unshares first.
    if (m_block && m_block.use_count() > 1) own(m_block->size);
    return m_block ? m_block->values : nullptr;
}

bool WeightRows::operator==(const WeightRows& other) const
{
    if (size() != other.size()) return false;
    if (isEmpty()) return true;
    if (m_width != other.m_width) return false;
    return m_block == other.m_block ||
           std::equal(m_block->values, m_block->values + m_block->size, other.m_block->values);
}

}  // namespace weighttable
