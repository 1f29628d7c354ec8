// The host's worker threads, for a plug-in's independent pieces of work.
//
// A plug-in starts no thread of its own: a command with much work that falls
// into pieces needing nothing of one another (bands of an image, ranges of
// faces) hands the pieces to the host, which runs them on its worker threads
// and on the calling thread, and returns when every piece has run:
//
//   struct Bands { unsigned char* pixels; ... };
//   void drawBand(void* data, unsigned int band) { ... }
//   Bands bands{image.pixels(), ...};
//   HStatus st = HWorkers::run(bandCount, drawBand, &bands);
//
//   // or with a function object (a lambda):
//   HStatus st = HWorkers::run(bandCount, [&](unsigned int band) { ... });
//
// Pieces run in no set order, several at once. A piece reads what the caller
// prepared for it and writes only what no other piece writes (its own rows
// of an image, its own list), or synchronises with the others itself. It
// must not call back into the host's scene, run command text or show
// messages: those belong to the main thread, which waits in run() meanwhile
// (read a mesh's faces from pieces through HItMeshPolygonReader, made before
// run()). What the pieces wrote is seen by the caller when run() returns.
#pragma once

#include <hevra/HStatus.h>

class HEVRA_API HWorkers {
public:
    typedef void (*HWorkFunction)(void* clientData, unsigned int index);

    // Calls work(clientData, i) once for every i in [0, count) and returns
    // when all calls have ended: on the host's worker threads and the
    // caller's, or on the caller's alone for a single piece. Nothing to run
    // (count 0) succeeds. A piece that throws does not reach the host: the
    // pieces not yet started are left out, the ones under way end, and run()
    // fails (statusInsufficientMemory when the piece ran out of memory,
    // statusFailure otherwise). A null work function fails with
    // statusInvalidParameter.
    static HStatus run(unsigned int count, HWorkFunction work, void* clientData);

    // The same with a function object called as work(i).
    template <class Work>
    static HStatus run(unsigned int count, Work&& work)
    {
        auto call = [&work](unsigned int index) { work(index); };
        using Call = decltype(call);
        return run(
            count, [](void* data, unsigned int index) { (*static_cast<Call*>(data))(index); }, &call);
    }

    // How many pieces may run at once: the worker threads and the caller
    // (at least 1; no more than the processors this process may run on).
    static unsigned int threadCount();
};
