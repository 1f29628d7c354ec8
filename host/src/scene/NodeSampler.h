// Sampling one output of one node many times: the host's image renderers
// (renderTexture, renderShader) and the tests of the shading plug-ins all go
// through it.
//
//   auto s = NodeSampler::prepare(node, "outColor", &error);      // main thread
//   s->setStored("lightDataArray[0].lightIntensity", {1, 1, 1});  // optional
//   NodeSampler::Slot uv = s->slot("uvCoord");                     // once
//   s->forRows(height, threads, [&](NodeSampler::Scratch& block, int y) {
//       ...
//       NodeSampler::Override o{uv, value};
//       HStatus st = s->evaluate(block, &o, 1);                    // per sample
//       ...
//   });
//
// Over FastEvaluator (its rules hold: the stored scene is never touched, a
// node safe for parallel evaluation runs on many threads without locks)
// it adds three kinds of values a sample can see instead of the node's own:
// - stored overrides (setStored, clearArray): written, before the first
//   block is made, into what every evaluation starts from, as if they were
//   the node's stored values (renderShader's lights);
// - per-sample overrides (Override), written into the block before each
//   compute by the caller's loop;
// - named overrides (setOverride), kept by the sampler and written before
//   every run() (one compute at a time, for tests).
#pragma once

#include "scene/FastEvaluator.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hevra::scene {

class NodeSampler {
public:
    using Slot = FastEvaluator::Slot;
    using Override = FastEvaluator::Override;
    using Scratch = FastEvaluator::Scratch;

    // Prepares the node's `output` (an attribute name). Null, with `error`
    // set, when the node has no such attribute or cannot be evaluated.
    static std::unique_ptr<NodeSampler> prepare(Node* node, const std::string& output, std::string* error = nullptr);

    Node* node() const { return m_node; }
    bool parallel() const { return m_eval->parallel(); }
    const FastEvaluator& evaluator() const { return *m_eval; }

    // Stored overrides; only before the first block is made. setStored
    // writes numbers into a plug ("lightDataArray[2].lightDirection",
    // elements made as needed, hard limits kept); clearArray removes every
    // element of an array attribute.
    HStatus setStored(const std::string& plug, const std::vector<double>& numbers, std::string* error = nullptr);
    void setStored(const PlugRef& plug, const std::vector<double>& numbers);
    HStatus clearArray(const std::string& attribute, std::string* error = nullptr);

    // The slot of an attribute outside arrays; invalid when there is none,
    // or when `size` is given and the slot's bytes differ.
    Slot slot(const std::string& attribute, int size = 0) const;
    std::unique_ptr<Scratch> makeScratch() const;

    // One sample: the template, the overrides, compute.
    HStatus evaluate(Scratch& scratch, const Override* overrides, size_t count) const
    {
        return m_eval->evaluate(scratch, overrides, count);
    }

    // Named overrides: `size` bytes of the attribute's layout. Fails (and
    // keeps nothing) when the attribute has no slot of that size.
    HStatus setOverride(const std::string& attribute, const void* value, size_t size, std::string* error = nullptr);
    void clearOverrides() { m_overrides.clear(); }
    // The template and the named overrides into the block, without compute.
    void start(Scratch& scratch) const;
    HStatus compute(Scratch& scratch) const { return m_eval->compute(scratch); }
    // start + compute.
    HStatus run(Scratch& scratch) const;

    // Calls row(block, y) for y = 0 .. rows - 1 on `threads` threads (the
    // calling one among them), each with a block of its own and every
    // threads-th row; a thread stops at its first failure, which is
    // returned.
    HStatus forRows(int rows, int threads, const std::function<HStatus(Scratch&, int)>& row) const;

private:
    NodeSampler() = default;

    Node* m_node = nullptr;
    std::unique_ptr<FastEvaluator> m_eval;
    std::vector<std::pair<Slot, std::vector<unsigned char>>> m_overrides;
};

}  // namespace hevra::scene
