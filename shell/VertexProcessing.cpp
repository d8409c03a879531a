/*
 * Maps each vertex processing kind to its D3DCREATE device creation flags.
 */
#include "shell/VertexProcessing.h"

DWORD CreationFlagsOf(VertexProcessing kind) {
    switch (kind) {
    case VertexProcessing::Software:
        return D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    case VertexProcessing::Mixed:
        return D3DCREATE_MIXED_VERTEXPROCESSING;
    case VertexProcessing::Hardware:
        return D3DCREATE_HARDWARE_VERTEXPROCESSING;
    case VertexProcessing::PureHardware:
        // A pure device is hardware processing with the pure flag added.
        return D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE;
    }
    return 0;
}
