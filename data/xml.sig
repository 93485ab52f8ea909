[crc]
bonuses.xml=1840628838
constants.xml=2030930027
resources.xml=837994765
shapes.xml=2718608287
stripes.xml=3216689806
