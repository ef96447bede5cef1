#include "plot/nodes.h"

#include <QSGFlatColorMaterial>
#include <QSGTextureMaterial>
#include <QSGVertexColorMaterial>

namespace vela {

QSGGeometryNode *addTriangles(QSGNode *parent, const QSGGeometry::AttributeSet &attributes, std::unique_ptr<QSGMaterial> material)
{
    auto node = std::make_unique<QSGGeometryNode>();
    auto geometry = std::make_unique<QSGGeometry>(attributes, 0);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry.release());
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(material.release());
    node->setFlag(QSGNode::OwnsMaterial);
    node->setFlag(QSGNode::OwnedByParent);
    parent->appendChildNode(node.get());
    return node.release();
}

QSGGeometryNode *addFlat(QSGNode *parent, const QColor &color)
{
    auto material = std::make_unique<QSGFlatColorMaterial>();
    material->setColor(color);
    return addTriangles(parent, QSGGeometry::defaultAttributes_Point2D(), std::move(material));
}

QSGGeometryNode *addTextured(QSGNode *parent, QSGTexture *texture)
{
    auto material = std::make_unique<QSGTextureMaterial>();
    material->setTexture(texture);
    material->setFiltering(QSGTexture::Nearest);
    material->setFlag(QSGMaterial::Blending);
    return addTriangles(parent, QSGGeometry::defaultAttributes_TexturedPoint2D(), std::move(material));
}

QSGGeometryNode *addColored(QSGNode *parent)
{
    return addTriangles(parent, QSGGeometry::defaultAttributes_ColoredPoint2D(), std::make_unique<QSGVertexColorMaterial>());
}

void setColor(QSGGeometryNode *node, const QColor &color)
{
    auto *material = static_cast<QSGFlatColorMaterial *>(node->material());
    if (material->color() != color) {
        material->setColor(color);
        node->markDirty(QSGNode::DirtyMaterial);
    }
}

} // namespace vela
