#pragma once
// Reads the bundle manifest "Res/<platform>/manifest.json" (the downloaded copy first): the
// whole file is LZ4 frame data holding UTF-8 JSON. Never cached, counted or queued.
#include <functional>
#include <memory>
#include <string>

#include "assets/Loadable.h"
#include "assets/Manifest2.h"

class ManifestAsset : public Loadable {
public:
    // The record read; none until a read succeeds.
    std::shared_ptr<Manifest2> asset;
    // Whether the packaged copy was read.
    bool isBuiltIn = false;
    // Set by Load when a manifest file was there but no usable record came out of it (the
    // data did not decode, or neither the typed nor the generic reading of the JSON worked).
    bool readFailed = false;

    // Makes the reader for a file name; by default a new reader whose path is the name.
    static std::function<std::shared_ptr<ManifestAsset>(const std::string&)> Creator;

    void Load() override;
};
