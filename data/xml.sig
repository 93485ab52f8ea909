[crc]
amulets.xml=1091508262
bonuses.xml=1840628838
constants.xml=2536488592
resources.xml=3944370570
shapes.xml=2718608287
stripes.xml=3216689806
