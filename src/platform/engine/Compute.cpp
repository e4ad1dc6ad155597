/*
 * Runs compute kernels as C++ callables on the calling thread. Shaders sit in one map by name; a
 * caller adds or finds one, turns a kernel name into an index, binds textures and buffers to that
 * index, then dispatches. Bindings belong to a single kernel and stay in place between dispatches,
 * so a resource used by two kernels is bound to both.
 */
#include "platform/engine/Compute.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/ResetRegistry.h"

namespace Engine {
namespace {
// A function-local static is built on the first call, so a shader added during another source's
// static initialization finds a ready map.
std::map<std::string, std::shared_ptr<ComputeShader>>& Shaders() {
    static std::map<std::string, std::shared_ptr<ComputeShader>> shaders;
    return shaders;
}
const ResetRegistry::Join kResetJoin("ComputeShader", ResetRegistry::Stage::Platform, &ComputeShader::ResetForTests);
constexpr int kMaxBufferCount = 1 << 24;
constexpr int kMaxGroups = 65535;
}  // namespace

ComputeBuffer::ComputeBuffer(int count, int stride) : Object("compute buffer"), _count(count), _stride(stride) {
    if (count < 1 || count > kMaxBufferCount) throw std::invalid_argument("compute buffer count out of range");
    if (stride < 4 || stride > 2048 || stride % 4 != 0) throw std::invalid_argument("compute buffer stride out of range");
    // One zeroed word per four bytes: 10 entries of 16 bytes give 40 words. The largest buffer, 1
    // << 24 entries of 512 words, exceeds an int, hence the widening before the product.
    _words.assign(static_cast<size_t>(count) * static_cast<size_t>(stride / 4), 0);
}

std::vector<std::int32_t>& ComputeBuffer::words() {
    if (_released) throw std::logic_error("the compute buffer was released");
    return _words;
}

void ComputeBuffer::SetData(const std::vector<std::int32_t>& data) {
    auto& w = words();
    std::copy_n(data.begin(), std::min(data.size(), w.size()), w.begin());
}

void ComputeBuffer::GetData(std::vector<std::int32_t>& data) const {
    if (_released) throw std::logic_error("the compute buffer was released");
    // The vector is not grown, so the caller sizes it first; an empty one receives nothing.
    std::copy_n(_words.begin(), std::min(data.size(), _words.size()), data.begin());
}

Texture* ComputeGroup::Tex(const std::string& name) const {
    if (!textures) return nullptr;
    auto it = textures->find(name);
    return it == textures->end() ? nullptr : it->second.get();
}

ComputeBuffer* ComputeGroup::Buffer(const std::string& name) const {
    if (!buffers) return nullptr;
    auto it = buffers->find(name);
    return it == buffers->end() ? nullptr : it->second.get();
}

std::shared_ptr<ComputeShader> ComputeShader::Add(const std::string& name,
                                                  std::vector<std::pair<std::string, Kernel>> kernels) {
    auto shader = std::make_shared<ComputeShader>(name);
    for (auto& k : kernels) shader->_kernels.push_back({std::move(k.first), std::move(k.second), {}, {}});
    // Adding a name again replaces the entry; holders of the earlier shader keep it alive.
    Shaders()[name] = shader;
    return shader;
}

std::shared_ptr<ComputeShader> ComputeShader::Find(const std::string& name) {
    auto it = Shaders().find(name);
    return it == Shaders().end() ? nullptr : it->second;
}

void ComputeShader::ResetForTests() { Shaders().clear(); }

int ComputeShader::FindKernel(const std::string& name) const {
    for (size_t i = 0; i < _kernels.size(); ++i)
        if (_kernels[i].name == name) return static_cast<int>(i);
    throw std::invalid_argument("no kernel " + name + " in " + this->name());
}

ComputeShader::Entry& ComputeShader::At(int kernel) {
    if (kernel < 0 || kernel >= static_cast<int>(_kernels.size())) throw std::out_of_range("kernel index");
    return _kernels[static_cast<size_t>(kernel)];
}

void ComputeShader::SetTexture(int kernel, const std::string& name, std::shared_ptr<Texture> texture) {
    At(kernel).textures[name] = std::move(texture);
}

void ComputeShader::SetBuffer(int kernel, const std::string& name, std::shared_ptr<ComputeBuffer> buffer) {
    At(kernel).buffers[name] = std::move(buffer);
}

void ComputeShader::Dispatch(int kernel, int groupsX, int groupsY, int groupsZ) {
    Entry& e = At(kernel);
    for (int g : {groupsX, groupsY, groupsZ})
        if (g < 1 || g > kMaxGroups) throw std::invalid_argument("thread group count out of range");
    // Counted after the checks, so a rejected dispatch leaves the count alone.
    ++_dispatches;
    ComputeGroup group;
    group.countX = groupsX;
    group.countY = groupsY;
    group.countZ = groupsZ;
    // These point at the entry's own maps, so a binding changed by a kernel during the run shows
    // in the groups that follow.
    group.textures = &e.textures;
    group.buffers = &e.buffers;
    // x moves fastest, then y, then z: counts 2, 2, 1 run (0,0,0), (1,0,0), (0,1,0), (1,1,0).
    for (group.z = 0; group.z < groupsZ; ++group.z)
        for (group.y = 0; group.y < groupsY; ++group.y)
            for (group.x = 0; group.x < groupsX; ++group.x) e.run(group);
}

}  // namespace Engine
