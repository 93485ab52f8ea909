[crc]
constants.xml=1871619022
resources.xml=3218298676
