[crc]
amulets.xml=1091508262
bonuses.xml=1840628838
constants.xml=2083102926
gods.xml=1622460025
resources.xml=3446430808
shapes.xml=2718608287
stripes.xml=3216689806
