#pragma once
// A render-command queue published as the process's queue for the length of
// a test, and the commands queued into it.

#include "data/render_command_queue.h"

#include <vector>

class PublishedQueue {
public:
    PublishedQueue() { setProcessRenderCommandQueue(&queue); }
    ~PublishedQueue() { setProcessRenderCommandQueue(nullptr); }

    // The commands queued since the last call.
    std::vector<RenderCommand> taken()
    {
        std::vector<RenderCommand> commands;
        RenderCommand command;
        while (queue.popCommand(command))
            commands.push_back(command);
        return commands;
    }

    RenderCommandQueue queue;
};
