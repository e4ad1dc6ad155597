#pragma once
// Compute work on the CPU: buffers of 32-bit words and compute shaders whose kernels are C++
// functions, registered by shader name. A dispatch runs the kernel once per thread group, in
// order, with the textures and buffers bound to it. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Texture.h"

namespace Engine {

class ComputeBuffer final : public Object {
public:
    // count entries of stride bytes; stride a multiple of 4 from 4 to 2048, count from 1 to
    // 1 << 24 (otherwise invalid_argument).
    ComputeBuffer(int count, int stride);
    int count() const { return _count; }
    int stride() const { return _stride; }
    // Copies min(size, capacity) words in; a released buffer throws logic_error.
    void SetData(const std::vector<std::int32_t>& data);
    // Copies min(size, capacity) words out.
    void GetData(std::vector<std::int32_t>& data) const;
    std::vector<std::int32_t>& words();
    void Release() { _words.clear(); _words.shrink_to_fit(); _released = true; }
    bool released() const { return _released; }

private:
    int _count, _stride;
    bool _released = false;
    std::vector<std::int32_t> _words;
};

// What a kernel sees of one thread group.
struct ComputeGroup {
    int x = 0, y = 0, z = 0;           // the group's index
    int countX = 1, countY = 1, countZ = 1;  // groups dispatched
    const std::map<std::string, std::shared_ptr<Texture>>* textures = nullptr;
    const std::map<std::string, std::shared_ptr<ComputeBuffer>>* buffers = nullptr;
    // Null when nothing is bound under the name.
    Texture* Tex(const std::string& name) const;
    ComputeBuffer* Buffer(const std::string& name) const;
};

class ComputeShader final : public Object {
public:
    using Kernel = std::function<void(const ComputeGroup& group)>;

    explicit ComputeShader(std::string name) : Object(std::move(name)) {}
    // A shader with its kernels, by name, for Find (and the resources folder).
    static std::shared_ptr<ComputeShader> Add(const std::string& name, std::vector<std::pair<std::string, Kernel>> kernels);
    static std::shared_ptr<ComputeShader> Find(const std::string& name);
    static void ResetForTests();

    // The kernel's index; an unknown name throws invalid_argument.
    int FindKernel(const std::string& name) const;
    void SetTexture(int kernel, const std::string& name, std::shared_ptr<Texture> texture);
    void SetBuffer(int kernel, const std::string& name, std::shared_ptr<ComputeBuffer> buffer);
    // Group counts from 1 to 65535 each (otherwise invalid_argument); a bad kernel index throws
    // out_of_range.
    void Dispatch(int kernel, int groupsX, int groupsY, int groupsZ);
    int dispatchCount() const { return _dispatches; }

private:
    struct Entry {
        std::string name;
        Kernel run;
        std::map<std::string, std::shared_ptr<Texture>> textures;
        std::map<std::string, std::shared_ptr<ComputeBuffer>> buffers;
    };
    Entry& At(int kernel);
    std::vector<Entry> _kernels;
    int _dispatches = 0;
};

}  // namespace Engine
